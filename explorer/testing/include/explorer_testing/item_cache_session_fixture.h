// The demo vault with an item manager logged in and the vault's node attached
// to it, as the explorer's end-to-end tests of the item cache meet it: folders
// listed and trees loaded into the cache as the explorer does, the cached
// objects found by name, links and the item cache file read back, the
// administration tool and another program changing the vault from outside.
#pragma once

#include "explorer_testing/demo_vault_fixture.h"
#include "explorer_testing/fake_application.h"
#include "explorer_testing/item_cache_file_reader.h"
#include "explorer_testing/item_objects.h"

#include "explorer/data/cache.h"
#include "explorer/data/link_op_refresh.h"

#include "bellquist/enums.h"
#include "winapi/guid_text.h"
#include "testsupport/child_process.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace explorer_testing {

class ItemCacheSessionTest : public DemoVaultTest {
protected:
    void SetUp() override {
        DemoVaultTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(seeded_.items, vaultadmin::kDemoItems);
        manager_ = LogIn();
        ASSERT_TRUE(manager_);
        AttachNode(manager_);
        if (HasFatalFailure()) return;
        app_ = std::make_unique<FakeApplication>();
    }
    void TearDown() override {
        app_.reset();
        manager_ = nullptr;
        DemoVaultTest::TearDown();
    }

    // The folder's objects listed by the item manager into the cache, as
    // the explorer expands a folder.
    void List(const RefPtr<CCacheObj>& folder) {
        ASSERT_TRUE(folder && folder->moInner && folder->moInner->mpoItem);
        BellquistLib::IItmObject* listed = folder->moInner->mpoItem;
        listed->AddRef();
        SAFEARRAY* items = nullptr;
        ASSERT_EQ(manager_->EnumItemFolder(&listed, &items), S_OK);
        listed->Release();
        EXPECT_EQ(cache_->mhAddObjects(items), S_OK);
        SafeArrayDestroy(items);
        folder->moInner->mbEnumerated = 1;
    }
    // The folder "<items>\a\b\..." listed level by level from the root.
    RefPtr<CCacheObj> ListPath(const std::vector<std::u16string>& names) {
        RefPtr<CCacheObj> folder = CachedRoot();
        List(folder);
        for (const std::u16string& name : names) {
            RefPtr<CCacheObj> child;
            std::vector<RefPtr<CCacheObj>> inFolder;
            cache_->GetObjectsInFolder(folder->moInner->mlID, inFolder);
            for (const RefPtr<CCacheObj>& object : inFolder)
                if (object->moInner->meType == BellquistLib::ItmObjectType_ItemFolder &&
                    object->moInner->moName == name)
                    child = object;
            EXPECT_TRUE(child) << winapi::ToUtf8(name);
            if (!child) return child;
            List(child);
            folder = child;
        }
        return folder;
    }
    // The object's tree fetched by the item manager and loaded into the
    // cache under it, as the explorer loads an item's children; with
    // Bgtf_UpdateFileCache the item server also keeps the item in its item
    // cache file, as a get or check-out here leaves it.
    void LoadTree(const RefPtr<CCacheObj>& object, LONG flags = 0) {
        SAFEARRAY* input = ItemList({object->moInner->mpoItem});
        SAFEARRAY* tree = nullptr;
        ASSERT_EQ(manager_->BatchGetTrees(input, flags, 0, &tree, nullptr), S_OK);
        SafeArrayDestroy(input);
        EXPECT_TRUE(SUCCEEDED(cache_->mhAddTrees(tree, true, &object)));
        SafeArrayDestroy(tree);
    }

    // The cached item of that name, in its folder; null when not cached.
    RefPtr<CCacheObj> CachedItem(const std::u16string& name) {
        for (const auto& [key, inner] : cache_->Objects()) {
            if (key.meObjectType != BellquistLib::ItmObjectType_Item || inner->moName != name) continue;
            RefPtr<CCacheObj> found;
            cache_->mbFindObject(key, found);
            return found;
        }
        return nullptr;
    }
    // The occurrence of the cached object of that type and name under
    // `parent`; null when it has none there.
    RefPtr<CCacheObj> Under(const RefPtr<CCacheObj>& parent, BellquistLib::ItmObjectType type,
                            const std::u16string& name) {
        for (const auto& [key, inner] : cache_->Objects()) {
            if (key.meObjectType != type || inner->moName != name) continue;
            RefPtr<CCacheObj> found;
            if (cache_->mbFindChild(parent, key.meObjectType, key.mlObjectID, key.mlConfigID, found)) return found;
        }
        return nullptr;
    }
    // The cached object's key by type and name.
    CacheObjKey KeyOf(BellquistLib::ItmObjectType type, const std::u16string& name) {
        for (const auto& [key, inner] : cache_->Objects())
            if (key.meObjectType == type && inner->moName == name) return key;
        return CacheObjKey{0, 0, 0};
    }

    // The item's links: name -> link type, from its live object.
    std::map<std::u16string, LONG> LinksOf(const RefPtr<CCacheObj>& item) {
        std::map<std::u16string, LONG> links;
        CComPtr<BellquistLib::IItmLinkManager> manager;
        EXPECT_EQ(item->moInner->mpoItem->get_LinkManager(&manager), S_OK);
        SAFEARRAY* raw = nullptr;
        EXPECT_EQ(manager->GetLinks(BellquistLib::LinkType_All, &raw), S_OK);
        if (!raw) return links;
        BellquistLib::ItmLink* records = nullptr;
        SafeArrayAccessData(raw, reinterpret_cast<void**>(&records));
        for (ULONG i = 0; i < raw->rgsabound[0].cElements; ++i) {
            RefPtr<CCacheObj> child;
            const bool cached = cache_->mbFindObject(
                CacheObjKey{records[i].meObjectType, records[i].mlObjectID, records[i].mlConfigID}, child);
            links[cached ? child->moInner->moName : u"<not cached>"] = records[i].meLinkType;
        }
        SafeArrayUnaccessData(raw);
        SafeArrayDestroy(raw);
        return links;
    }

    // The item's children list in the item cache file: name -> {link type,
    // link operation}.
    std::map<std::u16string, std::pair<LONG, LONG>> CacheFileChildren(const std::u16string& item) {
        const CachedChildren read = ItemCacheFileReader(created_.vaultId, kVault).ChildrenOf(item);
        EXPECT_EQ(read.hr, S_OK);
        std::map<std::u16string, std::pair<LONG, LONG>> children;
        for (const CachedChild& child : read.children) children[child.name] = {child.linkType, child.linkOperation};
        return children;
    }

    // Runs the administration tool as another process of the machine.
    int RunVaultAdmin(const std::vector<std::string>& args) {
        testsupport::ChildProcess child(testsupport::SiblingProgram("vaultadmin"), args);
        return child.Wait(std::chrono::minutes(2));
    }

    HRESULT Apply(RefPtr<CCacheObj>* target, std::vector<RefPtr<CCacheObj>> objects,
                  BellquistLib::ItmLinkOperation operation, BellquistLib::ILocalTransactionMgr* transaction = nullptr,
                  std::vector<std::shared_ptr<LinkOpRefresh>>* deferred = nullptr) {
        return cache_->mhApplyLinkOperation(target, objects, operation, transaction, deferred);
    }

    // The log lines of the application's refresh steps that carry `what`.
    std::vector<std::string> Logged(const std::string& what) {
        std::vector<std::string> lines;
        for (const std::string& line : app_->log)
            if (line.find(what) != std::string::npos) lines.push_back(line);
        return lines;
    }

    // Other processes change the demo vault: another program checks ITM-00017
    // (`itemId`, in the folder `folderId`) out as the designer, through the
    // item server and the vault object; the administrator stores a new
    // version of its part P-00017 and deletes ITM-00008.
    void ChangeTheVaultFromOtherProcesses(LONG itemId, LONG folderId) {
        ASSERT_EQ(com_testing::RegisterServerLibrary(u"OxnVault.dll"), S_OK);
        {
            testsupport::ChildProcess child(
                testsupport::SiblingProgram("vault_change_child"),
                {"checkout", winapi::ToUtf8(kVault), winapi::ToUtf8(ViewPath()),
                 winapi::ToUtf8(winapi::GuidToString(created_.viewId)),
                 winapi::ToUtf8(winapi::GuidToString(created_.vaultId)), winapi::ToUtf8(kComputer),
                 winapi::ToUtf8(kDesigner), winapi::ToUtf8(kDesignerPassword), created_.databaseFile.string(),
                 std::to_string(itemId), std::to_string(folderId)});
            ASSERT_EQ(child.Wait(std::chrono::minutes(2)), 0);
        }
        const std::filesystem::path contents = machine_.root() / "P-00017 new.zvkprt";
        std::ofstream(contents) << "the new geometry\n";
        ASSERT_EQ(
            RunVaultAdmin({"add-version", "Demo", "\\Projects\\Conveyor\\Parts\\P-00017.zvkprt", contents.string()}),
            0);
        ASSERT_EQ(RunVaultAdmin({"delete-item", "Demo", winapi::ToUtf8(demo::Item(8))}), 0);
    }

    // What a receiver named `name` is told of those changes by a batch
    // refresh of {Purchased, ITM-00017, ITM-00008}, per parent in key order:
    // the deleted item leaves its folder and the assembly ITM-00010 that
    // listed it (its id, its folder's id); the checked-out item comes back
    // with its links to be read again (the item server hands a checked-out
    // item's links out from the view's item cache), so its rows are told to
    // read their children anew. The new version changes no link: the views
    // show it when they redraw. The receiver's dirty mark and finish follow.
    static std::vector<std::string> ExpectedChangeLog(const std::string& name, LONG deletedId, LONG folderId) {
        const std::string removed = " ITM-00008.<item> 4 " + std::to_string(deletedId) + " " + std::to_string(folderId);
        const std::string purchased = "Demo\\Purchased";
        const std::string assembly = "Demo\\Assemblies\\ITM-00010.<item>";
        const std::string item = "Demo\\Purchased\\ITM-00017.<item>";
        return {
            name + " begin " + purchased, name + " removed " + purchased + removed, name + " end " + purchased + " 0",
            name + " begin " + assembly,  name + " removed " + assembly + removed,  name + " end " + assembly + " 0",
            name + " begin " + item,      name + " changed " + item + " 2",         name + " end " + item + " 0"};
    }

    CComPtr<BellquistLib::IItmManager2> manager_;
    std::unique_ptr<FakeApplication> app_;
};

}  // namespace explorer_testing
