#include "local_versions.h"

#include "bellquist/records.h"
#include "common/record_array.h"
#include "vault_objects.h"
#include "vaultdb/database.h"
#include "vaultdb/schema.h"
#include "vaultdb/transaction.h"

#include "com/bstr.h"
#include "vaultdb/archive.h"
#include "vaultdb/content_digest.h"
#include "winapi/path_mapping.h"
#include "winapi/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <vector>

namespace tavrosk {

namespace {

// The version of `candidates` (sharing the local file's time, oldest first)
// whose stored contents the local file `path` holds; the newest of them when
// the file cannot be read or holds none of them.
LONG VersionByContents(vaultdb::Database& database, LONG documentId, const std::vector<LONG>& candidates,
                       const std::u16string& path) {
    const winapi::UniqueFd local(::open(winapi::ToPosixPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    vaultdb::ContentDigest digest{};
    if (!local || ::fstat(local.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        FAILED(vaultdb::DigestOfContents(local.Get(), digest)))
        return candidates.back();
    for (auto version = candidates.rbegin(); version != candidates.rend(); ++version) {
        int64_t storedSize = 0;
        vaultdb::ContentDigest stored{};
        if (SUCCEEDED(vaultdb::DigestDocumentVersion(database, documentId, *version, storedSize, stored)) &&
            storedSize == static_cast<int64_t>(status.st_size) && stored == digest)
            return *version;
    }
    return candidates.back();
}

}  // namespace

long long ComparableFileTime(DATE date) {
    // The small addition keeps a time that is a whole second from falling
    // just below it through the rounding of the DATE's fraction.
    const long long seconds = static_cast<long long>(std::floor(date * 86400.0 + 1e-4));
    return seconds & ~1LL;
}

void FillLocalVersions(vaultdb::Database& database, SAFEARRAY* items) {
    if (!items) return;  // nothing to fill
    RecordArray<BellquistLib::ItmObjectData> records(items);
    vaultdb::Transaction transaction(database);
    CheckDatabase(database, transaction.BeginRead());
    VaultReader reader(database);
    for (BellquistLib::ItmObjectData* record = records.mpoBegin(); record != records.mpoEnd(); ++record) {
        if (record->meObjectType != BellquistLib::ItmObjectType_File) continue;
        const long long localTime = ComparableFileTime(record->moModified);
        std::vector<LONG> sameTime;
        for (const auto& [version, time] : reader.FileVersionTimes(record->mlObjectID))
            if (ComparableFileTime(time) == localTime) sameTime.push_back(version);
        record->mlLocalVersion = sameTime.empty()       ? -1
                                 : sameTime.size() == 1 ? sameTime.front()
                                                        : VersionByContents(database, record->mlObjectID, sameTime,
                                                                            com::BstrText(record->moPath));
    }
    CheckDatabase(database, transaction.Rollback());  // read only: nothing to keep
}

}  // namespace tavrosk
