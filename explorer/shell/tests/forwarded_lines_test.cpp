// Forwarded command lines inside the first instance: the payload read
// without trusting the sender, and the queue while the instance starts up.
#include "forwarded_line_queue.h"
#include "halvaran_same_proc_wnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct PayloadCase {
    const char* name;
    std::vector<unsigned char> bytes;  // copied behind one byte, so the text is not aligned
    bool nullData;
    DWORD cbData;
    std::optional<std::u16string> text;
};

std::vector<unsigned char> BytesOf(const std::u16string& text) {
    std::vector<unsigned char> bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

TEST(ForwardedLineText, IsBoundedByItsSizeAndEndsAtTheFirstNull) {
    const std::u16string line = u"Halvaran.exe /P C:\\Items";
    const std::u16string terminated = line + u'\0';
    const std::u16string early = std::u16string(u"ab") + u'\0' + u"cd";
    const std::vector<PayloadCase> cases{
        {"terminated", BytesOf(terminated), false, static_cast<DWORD>(terminated.size() * 2), line},
        {"no terminator", BytesOf(line), false, static_cast<DWORD>(line.size() * 2), line},
        {"odd size drops the half unit", BytesOf(line), false, static_cast<DWORD>(line.size() * 2 - 1),
         line.substr(0, line.size() - 1)},
        {"size shorter than the text", BytesOf(terminated), false, 6, line.substr(0, 3)},
        {"null inside", BytesOf(early), false, static_cast<DWORD>(early.size() * 2), u"ab"},
        {"only a null", BytesOf(std::u16string(1, u'\0')), false, 2, u""},
        {"one byte", BytesOf(line), false, 1, std::nullopt},
        {"zero length", BytesOf(line), false, 0, std::nullopt},
        {"no data", {}, true, 8, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> buffer(c.bytes.size() + 1);
        if (!c.bytes.empty()) std::memcpy(buffer.data() + 1, c.bytes.data(), c.bytes.size());
        COPYDATASTRUCT data{1, c.cbData, c.nullData ? nullptr : buffer.data() + 1};
        EXPECT_EQ(goForwardedLineText(&data), c.text) << c.name;
    }
    EXPECT_EQ(goForwardedLineText(nullptr), std::nullopt);
}

class ForwardedLineQueueTest : public ::testing::Test {
protected:
    std::vector<std::u16string> opened_;
    std::function<void(const std::u16string&)> onOpen_;
    ForwardedLineQueue queue_{[this](const std::u16string& text) {
        opened_.push_back(text);
        if (onOpen_) onOpen_(text);
    }};
};

TEST_F(ForwardedLineQueueTest, LinesWaitWhileInitialisingAndThenOpenOldestFirst) {
    queue_.mvReceive(0, u"before start-up");
    EXPECT_EQ(opened_, std::vector<std::u16string>{u"before start-up"}) << "a running instance opens at once";

    queue_.mvBeginInitialising();
    queue_.mvReceive(1, u"A");
    queue_.mvReceive(5, u"B");
    EXPECT_EQ(opened_.size(), 1u) << "nothing opens while initialising";
    EXPECT_EQ(queue_.mlWaiting(), 2);
    queue_.mvFinishInitialising();
    EXPECT_EQ(opened_, (std::vector<std::u16string>{u"before start-up", u"A", u"B"}));
    EXPECT_FALSE(queue_.mbInitialising());
    queue_.mvReceive(0, u"C");
    EXPECT_EQ(opened_.back(), u"C");
}

// Opening a line dispatches messages in the program: a line that arrives
// then must not overtake those still waiting.
TEST_F(ForwardedLineQueueTest, ALineArrivingDuringTheDrainWaitsForTheOlderOnes) {
    queue_.mvBeginInitialising();
    queue_.mvReceive(0, u"A");
    queue_.mvReceive(0, u"B");
    onOpen_ = [this](const std::u16string& text) {
        EXPECT_TRUE(queue_.mbInitialising()) << "the flag stays set during the drain";
        if (text == u"A") queue_.mvReceive(0, u"D");
        if (text == u"D") queue_.mvReceive(0, u"E");
    };
    queue_.mvFinishInitialising();
    EXPECT_EQ(opened_, (std::vector<std::u16string>{u"A", u"B", u"D", u"E"}));
    EXPECT_EQ(queue_.mlWaiting(), 0);
    EXPECT_FALSE(queue_.mbInitialising());
}

}  // namespace
