// A vault of generated items for the benchmarks that browse or refresh
// through the item manager: created on the run's machine, then filled in one
// transaction with the admin library's own writers of folders and documents.
#pragma once

#include "vaultadmin/vault_creation.h"

#include <filesystem>

constexpr int kItemsPerShelf = 100;  // the items of one item folder
constexpr int kShelvesPerGroup = 10;

// How the items lie. Each item "ITM-NNNNN" is linked dynamically to its part
// file "P-NNNNN.zvkprt" in "\Projects\Parts\" (version 1, no contents: the
// benchmarks read none, and the archive would sync a file per version).
struct GeneratedVaultShape {
    // Shelves "\<items>\Group NN\Shelf NN\" rather than "\<items>\Shelf NNNNN\".
    bool shelvesInGroups = false;
    // Every so many items are also linked statically to a drawing
    // "D-NNNNN.dwg" in "\Projects\Drawings\"; 0 for none.
    int drawingEvery = 0;
    // Every so many items are checked out in the vault's view; 0 for none.
    int checkedOutEvery = 0;
};

// Creates the vault `name` with its server and view folders below `root`
// ("server", "view") and fills it with `items` items; false (the reason
// printed) when either fails.
bool CreateGeneratedVault(const std::filesystem::path& root, const char16_t* name, int items,
                          const GeneratedVaultShape& shape, vaultadmin::CreatedVault& vault);
