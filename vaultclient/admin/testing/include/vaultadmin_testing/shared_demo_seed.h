// A seeded vault kept for a whole test suite. Seeding stores hundreds of
// archive files, each flushed to disk: a suite whose cases only need the
// seeded vault as it starts makes it once, on a machine of its own that lives
// as long as the suite, and puts it back before each case: the vault
// registered on the case's machine, the seeded database file in place, the
// archive and view-folder files an earlier case added removed, and those it
// destroyed or changed copied back.
#pragma once

#include "vaultadmin/vault_creation.h"
#include "vaultadmin/vault_opening.h"
#include "vaultadmin/vault_registration.h"
#include "vaultdb/database.h"
#include "testsupport/fresh_machine.h"
#include "winapi/path_mapping.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>

namespace vaultadmin_testing {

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
        seededView_ = machine_.root() / "seeded-view";
        if (std::filesystem::exists(ViewFolder()))
            std::filesystem::copy(ViewFolder(), seededView_, std::filesystem::copy_options::recursive);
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
        // item) or changed (a file of the view written over).
        for (const std::filesystem::path& seeded : seededFiles_) {
            std::filesystem::path original = SeededCopyOf(seeded, Archive(), seededArchive_);
            const bool inArchive = !original.empty();
            if (!inArchive) original = SeededCopyOf(seeded, ViewFolder(), seededView_);
            if (original.empty() || !std::filesystem::exists(original)) continue;
            if (std::filesystem::exists(seeded) && (inArchive || SameBytes(seeded, original))) continue;
            std::filesystem::create_directories(seeded.parent_path());
            std::filesystem::copy_file(original, seeded, std::filesystem::copy_options::overwrite_existing);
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
    // The copy of `file` (below `folder`) in `copyFolder`; empty when `file`
    // is not below `folder`.
    static std::filesystem::path SeededCopyOf(const std::filesystem::path& file, const std::filesystem::path& folder,
                                              const std::filesystem::path& copyFolder) {
        const std::filesystem::path relative = file.lexically_relative(folder);
        if (relative.empty() || *relative.begin() == "..") return {};
        return copyFolder / relative;
    }
    static bool SameBytes(const std::filesystem::path& one, const std::filesystem::path& other) {
        if (std::filesystem::file_size(one) != std::filesystem::file_size(other)) return false;
        std::ifstream first(one, std::ios::binary), second(other, std::ios::binary);
        return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                          std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
    }
    std::filesystem::path Archive() const { return vaultdb::ArchiveFolderOf(vault_.databaseFile); }

    testsupport::FreshMachine machine_;
    vaultadmin::CreatedVault vault_;
    std::filesystem::path seededCopy_;
    std::filesystem::path seededArchive_;            // a copy of the archive as seeded
    std::filesystem::path seededView_;               // and of the view folder
    std::set<std::filesystem::path> seededFiles_;  // the archive's and the view folder's
};

}  // namespace vaultadmin_testing
