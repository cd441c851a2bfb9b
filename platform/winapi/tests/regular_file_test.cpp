// Files the program reads its settings from: opened without waiting on a
// FIFO put in their place, and only when they are regular files - through
// the helper, and through the file and profile functions built on it.
#include "testsupport/fresh_machine.h"
#include "winapi/errors.h"
#include "winapi/files.h"
#include "winapi/handles.h"
#include "winapi/profile.h"
#include "winapi/regular_file.h"
#include "winapi/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class RegularFileTest : public testsupport::FreshMachineTest {
protected:
    void SetUp() override {
        folder_ = machine_.root() / "files";
        std::filesystem::create_directories(folder_);
        std::ofstream(Path("plain"), std::ios::binary) << "[Section]\nKey=value\n";
        ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
        std::filesystem::create_directory(Path("folder"));
        std::filesystem::create_symlink(Path("plain"), Path("link"));
    }
    std::string Path(const char* name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

TEST_F(RegularFileTest, OnlyRegularFilesAreOpenedAndAFifoIsNeverWaitedOn) {
    struct Case {
        const char* name;
        int flags;
        winapi::FinalLink link;
        int result;
    };
    const Case cases[] = {
        {"plain", O_RDONLY, winapi::FinalLink::kRefuse, 0},
        {"plain", O_RDWR, winapi::FinalLink::kFollow, 0},
        {"fifo", O_RDONLY, winapi::FinalLink::kFollow, winapi::kNotARegularFile},
        {"fifo", O_RDWR | O_TRUNC, winapi::FinalLink::kFollow, winapi::kNotARegularFile},
        {"folder", O_RDONLY, winapi::FinalLink::kFollow, EISDIR},
        {"link", O_RDONLY, winapi::FinalLink::kFollow, 0},
        {"link", O_RDONLY, winapi::FinalLink::kRefuse, ELOOP},
        {"missing", O_RDONLY, winapi::FinalLink::kFollow, ENOENT},
    };
    for (const Case& c : cases) {
        winapi::UniqueFd fd;
        EXPECT_EQ(winapi::OpenRegularFile(Path(c.name), c.flags, fd, c.link), c.result) << c.name;
        EXPECT_EQ(fd.IsOpen(), c.result == 0) << c.name;
        if (!fd) continue;
        const int status = ::fcntl(fd.Get(), F_GETFL);
        EXPECT_EQ(status & O_NONBLOCK, 0) << c.name << ": the descriptor handed out blocks as usual";
        EXPECT_NE(::fcntl(fd.Get(), F_GETFD) & FD_CLOEXEC, 0) << c.name;
    }

    std::string bytes;
    EXPECT_EQ(winapi::ReadRegularFile(Path("plain"), bytes, 64), 0);
    EXPECT_EQ(bytes, "[Section]\nKey=value\n");
    EXPECT_EQ(winapi::ReadRegularFile(Path("plain"), bytes, 8), EFBIG);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(winapi::ReadRegularFile(Path("fifo"), bytes, 64), winapi::kNotARegularFile);
}

// The file and profile functions over a FIFO: refused at once, as a folder
// is, and a profile read answers its default.
TEST_F(RegularFileTest, FileAndProfileFunctionsRefuseAFifoWithoutWaiting) {
    const std::u16string fifo = winapi::ToUtf16(Path("fifo"));
    for (DWORD disposition : {DWORD{OPEN_EXISTING}, DWORD{OPEN_ALWAYS}, DWORD{TRUNCATE_EXISTING}}) {
        const DWORD access = disposition == TRUNCATE_EXISTING ? GENERIC_WRITE : GENERIC_READ;
        EXPECT_EQ(CreateFileW(fifo.c_str(), access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr),
                  INVALID_HANDLE_VALUE)
            << disposition;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << disposition;
    }
    struct stat status {};
    ASSERT_EQ(::lstat(Path("fifo").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "left as it was";

    WCHAR text[32] = {};
    EXPECT_EQ(GetPrivateProfileStringW(u"Section", u"Key", u"default", text, 32, fifo.c_str()), 7u);
    EXPECT_EQ(std::u16string(text), u"default");
    EXPECT_EQ(
        GetPrivateProfileStringW(u"Section", u"Key", u"default", text, 32, winapi::ToUtf16(Path("plain")).c_str()), 5u);
    EXPECT_EQ(std::u16string(text), u"value");
}

}  // namespace
