// A frame's accelerator table: its keys run their commands through the
// frame's routing as a menu item's do (a disabled one does nothing), beside
// the shortcuts of the menu's own texts, and a text field keeps the keys it
// uses itself.
#include "ui/accelerator_resource.h"
#include "ui/framework/frame_wnd.h"
#include "ui/framework/message_map.h"
#include "ui/input.h"
#include "ui/menu_resource.h"
#include "ui/message_queue.h"
#include "ui/window_functions.h"
#include "ui_testing/ui_test.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <vector>

namespace {

constexpr UINT kResource = 128;
constexpr UINT kRename = 32927, kDelete = 32929, kDestroy = 32942, kRefresh = 32928, kCopy = 57634;

class KeysFrame : public CFrameWnd {
    DECLARE_DYNCREATE(KeysFrame)
public:
    std::vector<UINT> commands;  // in the order they ran
    bool refreshEnabled = true;

protected:
    void OnKeyCommand(UINT id) { commands.push_back(id); }
    void OnUpdateRefresh(CCmdUI* cmdUI) { cmdUI->Enable(refreshEnabled); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(KeysFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(KeysFrame, CFrameWnd)
ON_COMMAND_RANGE(kCopy, kCopy, &KeysFrame::OnKeyCommand)
ON_COMMAND_RANGE(kRename, kDestroy, &KeysFrame::OnKeyCommand)
ON_UPDATE_COMMAND_UI(kRefresh, &KeysFrame::OnUpdateRefresh)
END_MESSAGE_MAP()

class AcceleratorResourceTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ui::RegisterMenuResource({kResource, {{0, u"&Edit", MF_POPUP, {{kCopy, u"&Copy\tCtrl+C"}}}}});
        ui::RegisterAcceleratorResource({kResource,
                                         {{FVIRTKEY, VK_F2, kRename},
                                          {FVIRTKEY, VK_DELETE, kDelete},
                                          {FVIRTKEY | FSHIFT, VK_DELETE, kDestroy},
                                          {FVIRTKEY, VK_F5, kRefresh},
                                          {FVIRTKEY, 0xE8, kRefresh}}});  // a key Qt has no name for
        frame_ = new KeysFrame;                                           // deletes itself when destroyed
        ASSERT_TRUE(frame_->LoadFrame(kResource));
        window_ = static_cast<QMainWindow*>(frame_->Widget());
        frame_->ActivateFrame();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    }
    void TearDown() override {
        if (frame_) DestroyWindow(frame_->GetSafeHwnd());
        ui::UnregisterAcceleratorResource(kResource);
        ui::UnregisterMenuResource(kResource);
        UiTest::TearDown();
    }
    std::vector<UINT> Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        frame_->commands.clear();
        QTest::keyClick(widget, key, modifiers);
        ui::PumpWaitingMessages();
        return frame_->commands;
    }

    KeysFrame* frame_ = nullptr;
    QMainWindow* window_ = nullptr;
};

TEST_F(AcceleratorResourceTest, KeysRunTheirCommandsUnlessDisabled) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool refreshEnabled;
        std::vector<UINT> commands;
    };
    const Case cases[] = {
        {Qt::Key_F2, Qt::NoModifier, true, {kRename}},
        {Qt::Key_Delete, Qt::NoModifier, true, {kDelete}},
        {Qt::Key_Delete, Qt::ShiftModifier, true, {kDestroy}},
        {Qt::Key_F5, Qt::NoModifier, true, {kRefresh}},
        {Qt::Key_F5, Qt::NoModifier, false, {}},          // its update-UI disables it
        {Qt::Key_C, Qt::ControlModifier, true, {kCopy}},  // the menu text's, beside the table
        {Qt::Key_F3, Qt::NoModifier, true, {}},
    };
    for (const Case& c : cases) {
        frame_->refreshEnabled = c.refreshEnabled;
        EXPECT_EQ(Press(window_, c.key, c.modifiers), c.commands)
            << QKeySequence(c.key | c.modifiers).toString().toStdString();
    }
}

TEST_F(AcceleratorResourceTest, ATextFieldKeepsTheKeysItUses) {
    auto* field = new QLineEdit(QStringLiteral("name"), window_);
    field->show();
    field->setFocus();
    field->setCursorPosition(0);
    ASSERT_EQ(QApplication::focusWidget(), field);

    EXPECT_TRUE(Press(field, Qt::Key_Delete).empty());
    EXPECT_EQ(field->text(), QStringLiteral("ame"));
    EXPECT_EQ(Press(field, Qt::Key_F2), std::vector<UINT>{kRename}) << "a key the field has no use for";
}

}  // namespace
