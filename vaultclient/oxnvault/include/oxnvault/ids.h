// Identities of the vault's public interface: its type library (under which
// the selection record is described), the class of its progress object, and
// the values its utilities take.
#pragma once

#include "com/unknown.h"
#include "winapi/types.h"

namespace OxnVaultLib {

inline constexpr GUID LIBID_OxnVaultLib = com::MakeGuid("5FA2C692-8393-4F31-9BDB-05E6F807D0D3");
inline constexpr WORD kLibraryMajorVersion = 5;
inline constexpr WORD kLibraryMinorVersion = 23;

// The vault object (IOxnVault5, then Open): created by CLSID in any context.
inline constexpr CLSID CLSID_OxnVault = com::MakeGuid("AE784C6C-0155-11D3-B24B-0000F879F93B");

// The progress object: created by CLSID (any context), then OleRun, then
// asked for IOxnProgress.
inline constexpr CLSID CLSID_OxnProgress = com::MakeGuid("EFFFB317-6FFD-11D3-9642-0004AC962A49");

// The selection list (IOxnSelectionList): created by CLSID in any context;
// the kinds of its entries.
inline constexpr CLSID CLSID_OxnSelectionList = com::MakeGuid("1A7B353E-A809-11D3-90F2-00C04F56B3AF");
inline constexpr LONG kSelectionFile = 1;
inline constexpr LONG kSelectionItem = 16;
inline constexpr LONG kSelectionItemFolder = 17;
inline constexpr LONG kSelectionVault = 18;  // the vault or its root folder

// IOxnVault5::GetVaultObject's types.
inline constexpr LONG kObjectFile = 1;
inline constexpr LONG kObjectFolder = 2;

// IOxnVault11::CreateUtility's kinds.
inline constexpr LONG kUtilityBatchGet = 12;
inline constexpr LONG kUtilityBatchDelete = 20;
inline constexpr LONG kUtilityBatchChangeState = 22;

// IOxnBatchGet::BuildTree's flags.
inline constexpr LONG kTreeGetLatest = 0x301;     // latest (or the added version) of the selection
inline constexpr LONG kTreeCheckOut = 0x303;      // as kTreeGetLatest, and lock each file
inline constexpr LONG kTreeRefreshLocal = 0x901;  // latest of every file with a local copy in the view

// Result lists of the utilities (GetResultList's kind).
inline constexpr LONG kListDone = 4;
inline constexpr LONG kListProblems = 8;

// The phase kinds IOxnGetOpCallback's BeginPhase, Step and EndPhase receive.
// Kinds 2 and 3 are the per-file phases of a run; kind 1 the building of the
// file tree.
inline constexpr LONG kPhaseTree = 1;
inline constexpr LONG kPhaseFiles = 2;
inline constexpr LONG kPhaseFileBytes = 3;

// Where a menu of IOxnMenuBuilder::InsertCommands is shown (bits): a
// context menu of files, items or item folders, or a main window's menu
// and command bars.
inline constexpr ULONG kMenuKindFiles = 0x08;
inline constexpr ULONG kMenuKindContext = 0x20;
inline constexpr ULONG kMenuKindItems = 0x40;
inline constexpr ULONG kMenuKindFolders = 0x80;
inline constexpr ULONG kMenuKindFrame = 0x100;

// Which selections of a program's command bar show a command
// (IItemServerCommands::GetCommand's flags): an item, a folder, always;
// neither of the first two, a file.
inline constexpr ULONG kCommandForItem = 0x400;
inline constexpr ULONG kCommandForFolder = 0x800;
inline constexpr ULONG kCommandAlways = 0x1000;

}  // namespace OxnVaultLib
