// FileWriteTimes: each file's time as an opened handle gives it, each folder
// listed once.
#include "testsupport/fresh_machine.h"
#include "winapi/file_write_times.h"
#include "winapi/files.h"
#include "winapi/handles.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

class FileWriteTimesTest : public testsupport::FreshMachineTest {
protected:
    void SetUp() override {
        work_ = machine_.root() / "work";
        std::filesystem::create_directories(work_ / "view" / "sub");
    }

    std::u16string W(const std::string& relative) const {
        return winapi::FromPosixPath(work_.string()) + u"\\" + winapi::ToUtf16(relative);
    }
    // A file of `size` bytes written `secondsAgo` before a fixed time.
    void Write(const std::string& relative, size_t size, long seconds) const {
        const std::filesystem::path file = work_ / relative;
        std::ofstream(file, std::ios::binary) << std::string(size, 'x');
        const timespec times[2] = {{1700000000 + seconds, 250000000}, {1700000000 + seconds, 250000000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
    // The time an open handle gives, or nothing when the file cannot be opened.
    static std::optional<FILETIME> OpenedTime(const std::u16string& path) {
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
        FILETIME written{};
        const BOOL read = GetFileTime(handle, nullptr, nullptr, &written);
        CloseHandle(handle);
        if (!read) return std::nullopt;
        return written;
    }
    static bool Same(const std::optional<FILETIME>& a, const std::optional<FILETIME>& b) {
        if (!a || !b) return !a && !b;
        return a->dwLowDateTime == b->dwLowDateTime && a->dwHighDateTime == b->dwHighDateTime;
    }

    std::filesystem::path work_;
};

TEST_F(FileWriteTimesTest, EachPathAnswersAsAnOpenedHandleWould) {
    Write("view/a.part", 10, 0);
    Write("view/b.part", 3000, 86400);  // another size and time in the same folder
    Write("view/sub/c.part", 1, 7);
    std::filesystem::create_directory(work_ / "view" / "folder.part");
    std::filesystem::create_symlink(work_ / "view" / "a.part", work_ / "view" / "link.part");
    std::filesystem::create_symlink(work_ / "view" / "nowhere", work_ / "view" / "dangling.part");
    struct Case {
        const char* path;
        bool present;
    };
    const Case cases[] = {
        {"view\\a.part", true},           {"view\\b.part", true},
        {"view\\sub\\c.part", true},      {"view\\gone.part", false},
        {"view\\A.PART", false},          {"view\\folder.part", false},
        {"view\\link.part", true},        {"view\\dangling.part", false},
        {"view\\nothere\\a.part", false}, {"nothere\\deeper\\a.part", false},
        {"view\\a.part\\x", false},       {"view\\sub\\", false},
    };
    winapi::FileWriteTimes times;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<FILETIME> listed = times.LastWriteTime(W(c.path));
        EXPECT_EQ(listed.has_value(), c.present);
        EXPECT_TRUE(Same(listed, OpenedTime(W(c.path))));
    }
    const std::optional<FILETIME> a = times.LastWriteTime(W("view\\a.part"));
    const std::optional<FILETIME> b = times.LastWriteTime(W("view\\b.part"));
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(Same(a, b));
}

// A folder is known by the part of the path before its name, so every way of
// writing one file's path - a drive, either separator, a name relative to
// the drive's root - must still answer for that file.
TEST_F(FileWriteTimesTest, DrivePathsAnswerForTheFileTheyName) {
    const std::filesystem::path driveFolder = winapi::ToPosixPath(u"D:\\dv");
    std::filesystem::create_directories(driveFolder);
    std::ofstream(driveFolder / "a.part") << "a";
    std::ofstream(winapi::ToPosixPath(u"D:top.part")) << "top";
    const char16_t* const present[] = {u"D:\\dv\\a.part", u"D:/dv/a.part", u"D:\\dv/a.part", u"D:top.part",
                                       u"D:\\top.part"};
    winapi::FileWriteTimes times;
    for (const char16_t* path : present) {
        SCOPED_TRACE(winapi::ToUtf8(path));
        const std::optional<FILETIME> listed = times.LastWriteTime(path);
        EXPECT_TRUE(listed.has_value());
        EXPECT_TRUE(Same(listed, OpenedTime(path)));
    }
    EXPECT_FALSE(times.LastWriteTime(u"D:\\dv\\b.part"));
    EXPECT_FALSE(times.LastWriteTime(u"D:gone.part"));
}

TEST_F(FileWriteTimesTest, AFolderIsListedOnceForItsObject) {
    winapi::FileWriteTimes times;
    EXPECT_FALSE(times.LastWriteTime(W("view\\late.part")));
    Write("view/late.part", 5, 0);
    EXPECT_FALSE(times.LastWriteTime(W("view\\late.part")));  // the folder's listing stands
    EXPECT_TRUE(winapi::FileWriteTimes().LastWriteTime(W("view\\late.part")));

    // A file listed, then changed: its time is read when asked.
    winapi::FileWriteTimes fresh;
    EXPECT_TRUE(Same(fresh.LastWriteTime(W("view\\late.part")), OpenedTime(W("view\\late.part"))));
    Write("view/late.part", 5, 1200);
    EXPECT_TRUE(Same(fresh.LastWriteTime(W("view\\late.part")), OpenedTime(W("view\\late.part"))));

    // A folder made after it was found missing stays missing for this object.
    EXPECT_FALSE(fresh.LastWriteTime(W("later\\a.part")));
    std::filesystem::create_directory(work_ / "later");
    Write("later/a.part", 1, 0);
    EXPECT_FALSE(fresh.LastWriteTime(W("later\\a.part")));
    EXPECT_TRUE(winapi::FileWriteTimes().LastWriteTime(W("later\\a.part")));
}

}  // namespace
