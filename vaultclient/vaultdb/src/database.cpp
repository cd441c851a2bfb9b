#include "vaultdb/database.h"

#include "pending_folder_flushes.h"
#include "winapi/errors.h"
#include "winapi/text.h"

namespace vaultdb {

Database::Database() : foldersToFlush_(std::make_unique<PendingFolderFlushes>()) {}

Database::~Database() = default;

HRESULT Database::PrepareKept(std::string_view sql, Statement*& statement) {
    statement = nullptr;
    auto kept = keptStatements_.find(std::string(sql));
    if (kept == keptStatements_.end()) {
        std::unique_ptr<Statement> prepared;
        if (const HRESULT hr = Prepare(sql, prepared); FAILED(hr)) return hr;
        kept = keptStatements_.emplace(std::string(sql), std::move(prepared)).first;
    } else if (const HRESULT hr = kept->second->Reset(); FAILED(hr)) {
        return hr;
    }
    statement = kept->second.get();
    return S_OK;
}

std::filesystem::path VaultDatabaseFile(const std::filesystem::path& serverFolder, std::u16string_view dbName) {
    if (dbName.empty() || dbName.find_first_of(u"\\/:") != std::u16string_view::npos) return {};
    return serverFolder / (winapi::ToUtf8(dbName) + ".vault");
}

std::filesystem::path ArchiveFolderOf(const std::filesystem::path& databaseFile) {
    std::filesystem::path folder = databaseFile;
    folder.replace_extension(".archive");
    // A database file named "x.archive" must not take its own name.
    if (folder == databaseFile) folder += ".archive";
    return folder;
}

std::filesystem::path Database::ArchiveFolder() const { return ArchiveFolderOf(File()); }

}  // namespace vaultdb
