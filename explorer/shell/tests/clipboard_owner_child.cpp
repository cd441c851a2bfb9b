// Another program of the display that copies files, as a file manager does
// with a big folder: puts a file list of N paths ("/tmp/copied/part-<i>.zvkprt",
// i from 0) on the clipboard through the UI layer, says "owned" and serves the
// list to whoever asks until it is killed.
//
// Usage: clipboard_owner_child <N>
#include "testsupport/child_process.h"
#include "ui/application.h"
#include "ui/clipboard.h"
#include "ui_testing/file_list_block.h"
#include "winapi/memory.h"

#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const long count = std::strtol(argv[1], nullptr, 10);
    if (count <= 0) return 2;
    // Dies with the test that started it, however the test ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    ui::Application application(argc, argv);

    std::vector<std::u16string> paths;
    paths.reserve(static_cast<size_t>(count));
    for (long index = 0; index < count; ++index) {
        const std::string number = std::to_string(index);
        paths.push_back(u"/tmp/copied/part-" + std::u16string(number.begin(), number.end()) + u".zvkprt");
    }
    HGLOBAL block = ui_testing::FileListBlock(paths);
    if (!block) return 1;

    if (!OpenClipboard(nullptr)) return 1;
    EmptyClipboard();
    if (!SetClipboardData(CF_HDROP, block)) return 1;
    if (!CloseClipboard()) return 1;
    testsupport::Announce("owned");
    return application.Run();
}
