// Another program of the display that copies files, as a file manager does
// with a big folder: puts a file list of N paths ("/tmp/copied/part-<i>.zvkprt",
// i from 0) on the clipboard through the UI layer, says "owned" and serves the
// list to whoever asks until it is killed.
//
// Usage: clipboard_owner_child <N>
#include "testsupport/child_process.h"
#include "ui/application.h"
#include "ui/clipboard.h"
#include "winapi/memory.h"

#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const long count = std::strtol(argv[1], nullptr, 10);
    if (count <= 0) return 2;
    // Dies with the test that started it, however the test ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    ui::Application application(argc, argv);

    std::u16string text;
    for (long index = 0; index < count; ++index) {
        const std::string number = std::to_string(index);
        text += u"/tmp/copied/part-" + std::u16string(number.begin(), number.end()) + u".zvkprt" + u'\0';
    }
    text += u'\0';
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + text.size() * sizeof(char16_t));
    if (!block) return 1;
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    DROPFILES head{};
    head.pFiles = sizeof(DROPFILES);
    head.fWide = TRUE;
    std::memcpy(bytes, &head, sizeof head);
    std::memcpy(bytes + sizeof head, text.data(), text.size() * sizeof(char16_t));
    GlobalUnlock(block);

    if (!OpenClipboard(nullptr)) return 1;
    EmptyClipboard();
    if (!SetClipboardData(CF_HDROP, block)) return 1;
    if (!CloseClipboard()) return 1;
    testsupport::Announce("owned");
    return application.Run();
}
