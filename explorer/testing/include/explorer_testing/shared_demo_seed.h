// A seeded vault kept for a whole test suite. Seeding stores hundreds of
// archive files, each flushed to disk: a suite whose cases only need the
// seeded vault as it starts makes it once, on a machine of its own that lives
// as long as the suite, and puts it back before each case: the vault
// registered on the case's machine, the seeded database file in place, the
// archive and view-folder files an earlier case added removed and those it
// destroyed copied back.
#pragma once

#include "vaultadmin/vault_creation.h"
#include "vaultadmin/vault_opening.h"
#include "vaultadmin/vault_registration.h"
#include "vaultdb/database.h"
#include "testsupport/fresh_machine.h"
#include "winapi/path_mapping.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace explorer_testing {

class SharedDemoSeed {
public:
    // Makes the vault `name` (its server folder and the view folder
    // `viewFolderName` in the machine's root) and lets `seed` fill its
    // database.
    SharedDemoSeed(const char16_t* name, const std::string& viewFolderName,
                   const std::function<void(vaultdb::Database&)>& seed) {
        vaultadmin::VaultCreation request;
        request.name = name;
        request.serverFolder = machine_.root() / "server";
        request.viewFolder = machine_.root() / viewFolderName;
        vault_ = vaultadmin::CreateVault(request);
        {
            // Closing the last connection folds the write-ahead log into the
            // database file, which then holds the whole vault.
            auto database = vaultadmin::OpenRegisteredVault(name);
            seed(*database);
        }
        seededCopy_ = machine_.root() / "seeded.db";
        std::filesystem::copy_file(vault_.databaseFile, seededCopy_);
        seededArchive_ = machine_.root() / "seeded-archive";
        std::filesystem::copy(Archive(), seededArchive_, std::filesystem::copy_options::recursive);
        seededFiles_ = FilesBelow(Archive());
        seededFiles_.merge(FilesBelow(ViewFolder()));
    }

    const vaultadmin::CreatedVault& Vault() const { return vault_; }
    std::filesystem::path ViewFolder() const { return winapi::ToPosixPath(vault_.registration.shellRoot); }

    // The vault as it was seeded, registered on the current machine.
    void PutBack() const {
        vaultadmin::RegisterVault(vaultadmin::RegistryScope::Machine, vault_.registration);
        const std::filesystem::path& file = vault_.databaseFile;
        std::filesystem::path copy = file;
        copy += ".seeded";
        std::filesystem::copy_file(seededCopy_, copy, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(copy, file);
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path log = file;
            log += suffix;
            std::filesystem::remove(log);
        }
        // What an earlier case stored (new versions, files got into the view).
        for (const std::filesystem::path& folder : {Archive(), ViewFolder()})
            for (const std::filesystem::path& added : FilesBelow(folder))
                if (!seededFiles_.count(added)) std::filesystem::remove(added);
        // What an earlier case destroyed (the archive files of a destroyed
        // item).
        for (const std::filesystem::path& seeded : seededFiles_) {
            if (std::filesystem::exists(seeded)) continue;
            const std::filesystem::path relative = seeded.lexically_relative(Archive());
            if (relative.empty() || *relative.begin() == "..") continue;
            std::filesystem::create_directories(seeded.parent_path());
            std::filesystem::copy_file(seededArchive_ / relative, seeded);
        }
    }

    static std::set<std::filesystem::path> FilesBelow(const std::filesystem::path& folder) {
        std::set<std::filesystem::path> files;
        std::error_code error;
        for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
             entry != std::filesystem::recursive_directory_iterator(); ++entry)
            if (entry->is_regular_file() || entry->is_symlink()) files.insert(entry->path());
        return files;
    }

private:
    std::filesystem::path Archive() const { return vaultdb::ArchiveFolderOf(vault_.databaseFile); }

    testsupport::FreshMachine machine_;
    vaultadmin::CreatedVault vault_;
    std::filesystem::path seededCopy_;
    std::filesystem::path seededArchive_;            // a copy of the archive as seeded
    std::set<std::filesystem::path> seededFiles_;  // the archive's and the view folder's
};

}  // namespace explorer_testing
