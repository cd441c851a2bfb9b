// A document over the machine's vault list with its one vault, "Docs",
// logged in with the scripted item manager; rows' nodes made for that
// vault's cache.
#pragma once

#include "explorer/document/halvaran_doc.h"

#include "explorer/data/cache.h"
#include "explorer/data/item_helpers.h"
#include "explorer/data/vault_manager.h"

#include "explorer_testing/scripted_item_manager.h"
#include "explorer_testing/vault_list_fixture.h"

#include <gtest/gtest.h>

#include <memory>
class LoggedInDocumentTest : public VaultListTest {
protected:
    // `servers`: the vault client's servers registered beside the item server.
    explicit LoggedInDocumentTest(std::vector<const char16_t*> servers = {}) : VaultListTest(std::move(servers)) {}

    void SetUp() override {
        VaultListTest::SetUp();
        if (HasFatalFailure()) return;
        Create(u"Docs");
        manager_ = std::make_unique<explorer_test::ScriptedItemManager>();
        doc_ = std::make_unique<CHalvaranDoc>();
        doc_->moVaultManager = Load();
        node_ = doc_->moVaultManager->FindVaultNodeByName(u"Docs");
        ASSERT_TRUE(node_);
        ASSERT_NE(node_->mpoGetCache(), nullptr);
        ASSERT_EQ(node_->mhBeginAttach(manager_.get()), S_OK);
        ASSERT_EQ(node_->mhEndAttach(), S_OK);
    }
    void TearDown() override {
        node_ = nullptr;
        doc_.reset();
        if (manager_) {
            EXPECT_EQ(manager_->References(), 1u);
        }
        manager_.reset();
        VaultListTest::TearDown();
    }

    // A row's node over `item`, made for the vault's cache as loading does.
    RefPtr<CTreeNode> NodeOf(BellquistLib::IItmObject* item) {
        RefPtr<CCacheObj> made;
        EXPECT_EQ(MakeCacheObj(item, node_->mpoGetCache(), made), S_OK);
        return RefPtr<CTreeNode>(new CTreeNode(std::move(made)));
    }
    // The same for a node whose object belongs to no vault's cache.
    RefPtr<CTreeNode> NodeOfNoVault(BellquistLib::IItmObject* item) {
        RefPtr<CTreeNode> node = NodeOf(item);
        node->moCacheObj->moInner->mpoCache = nullptr;
        return node;
    }

    std::unique_ptr<explorer_test::ScriptedItemManager> manager_;
    std::unique_ptr<CHalvaranDoc> doc_;
    RefPtr<CVaultNode> node_;
};
