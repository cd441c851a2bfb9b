// The message of a failed result: nothing for a cancel, the translated state
// text, else the catalogue's text; always with the exclamation icon.
#include "explorer/support/show_hresult_error.h"

#include "explorer/support/localised_text.h"

#include "common/error_catalogue.h"
#include "common/error_codes.h"

#include "winapi/errors.h"

#include "testsupport/fresh_machine.h"
#include "ui/message_box.h"
#include "ui_testing/scripted_prompter.h"
#include "winapi/path_mapping.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class HResultMessageTest : public testsupport::FreshMachineTest {
protected:
    void TearDown() override { gvInitLocalisedTexts(nullptr, nullptr); }
};

TEST_F(HResultMessageTest, EachCodeShowsItsTextWithTheExclamationIcon) {
    struct Case {
        HRESULT code;
        std::u16string text;
    } cases[] = {
        {E_OXN_STATE_NOT_FOUND, u"File is in a different state."},
        {E_ITEM_INVALID_TARGET, ErrorText(E_ITEM_INVALID_TARGET)},
        {S_OK, ErrorText(S_OK)},  // a success shows its own text, as asked
    };
    for (const Case& c : cases) {
        ui_testing::ScriptedPrompter prompter;
        prompter.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion& question) {
            EXPECT_EQ(question.text, c.text);
            EXPECT_EQ(question.style & 0xF0, static_cast<UINT>(MB_ICONEXCLAMATION));
        });
        ShowHResultError(c.code);
        EXPECT_EQ(prompter.AskedMessageBoxes().size(), 1u) << std::hex << c.code;
    }
    EXPECT_FALSE(ErrorText(E_ITEM_INVALID_TARGET).empty());
}

TEST_F(HResultMessageTest, ACancelByTheUserShowsNothing) {
    ui_testing::ScriptedPrompter prompter;  // any question would fail the test
    ShowHResultError(E_OXN_CANCELLED_BY_USER);
    EXPECT_TRUE(prompter.AskedMessageBoxes().empty());
}

TEST_F(HResultMessageTest, TheStateTextIsTranslated) {
    const fs::path folder = machine_.root() / "LanFiles";
    fs::create_directories(folder / "DE");
    std::ofstream(folder / "DE" / "ZENTRAVIKO VYL.txt", std::ios::binary)
        << "TS|Castavy|86=Datei ist in einem anderen Status.\n";
    const std::u16string folderText = winapi::FromPosixPath(folder.string());
    gvInitLocalisedTexts(u"DE", folderText.c_str());
    ui_testing::ScriptedPrompter prompter;
    prompter.AnswerMessageBox(IDOK, [](const ui::MessageBoxQuestion& question) {
        EXPECT_EQ(question.text, u"Datei ist in einem anderen Status.");
    });
    ShowHResultError(E_OXN_STATE_NOT_FOUND);
}

}  // namespace
