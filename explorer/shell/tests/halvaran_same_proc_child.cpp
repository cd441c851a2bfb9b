// A start of the explorer reduced to its single-instance step, for the
// tests: runs the find-or-create and says which role it got ("first",
// "later", "alone").
//
// A later start forwards its whole command line with its show command
// (--show=N) and prints "forwarded" or "not forwarded".
//
// A first instance starts up as the program does: it queues forwarded lines
// while initialising (with --hold-initialising until the test sends
// kFinishInitialising, dispatching messages meanwhile), applies its own line
// ("own <line>"), opens the queued ones and later ones ("open <line>"), and
// prints each line as it arrives ("received <data word> <line>"). It ends on
// kQuit, or with --quit-after=N after opening N forwarded lines, printing
// "ended <lines received>". Exit codes: first 10, later 20, alone 30.
#include "forwarded_line_queue.h"
#include "halvaran_single_instance.h"
#include "same_proc_child_protocol.h"
#include "testsupport/child_process.h"
#include "ui/application.h"
#include "ui/message_queue.h"
#include "winapi/command_line.h"
#include "winapi/text.h"

#include <QEventLoop>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    int show = 1;
    bool holdInitialising = false;
    int quitAfter = 0;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--show=", 7) == 0) options.show = std::atoi(argv[i] + 7);
        if (std::strcmp(argv[i], "--hold-initialising") == 0) options.holdInitialising = true;
        if (std::strncmp(argv[i], "--quit-after=", 13) == 0) options.quitAfter = std::atoi(argv[i] + 13);
    }
    return options;
}

std::string Utf8(const std::u16string& text) { return winapi::ToUtf8(text); }

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::Application application(argc, argv);
    const Options options = ParseOptions(argc, argv);
    const std::u16string ownLine = GetCommandLineW();

    int received = 0;
    int opened = 0;
    QEventLoop* waitingForFinish = nullptr;    // the held start-up's loop
    QEventLoop* waitingForNextLine = nullptr;  // the loop of a line being opened

    ForwardedLineQueue queue([&](const std::u16string& text) {
        if (text.find(u"--pump-while-opening") != std::u16string::npos) {
            // Opening a window dispatches messages: a line may arrive now.
            testsupport::Announce("opening " + Utf8(text));
            QEventLoop loop;
            waitingForNextLine = &loop;
            loop.exec();
            waitingForNextLine = nullptr;
        }
        testsupport::Announce("open " + Utf8(text));
        if (options.quitAfter && ++opened == options.quitAfter) PostQuitMessage(0);
    });
    HalvaranSingleInstance instance([&](DWORD dwData, const std::u16string& text) {
        if (dwData == kFinishInitialising) {
            if (waitingForFinish) waitingForFinish->quit();
            return;
        }
        if (dwData == kQuit) {
            PostQuitMessage(0);
            return;
        }
        ++received;
        testsupport::Announce("received " + std::to_string(dwData) + " " + Utf8(text));
        queue.mvReceive(dwData, text);
        if (waitingForNextLine) waitingForNextLine->quit();
    });

    switch (instance.meRole()) {
    case HalvaranSingleInstance::Role::kLater:
        testsupport::Announce("later");
        testsupport::Announce(instance.mbForward(ownLine, options.show) ? "forwarded" : "not forwarded");
        return 20;
    case HalvaranSingleInstance::Role::kAlone:
        testsupport::Announce("alone");
        return 30;
    case HalvaranSingleInstance::Role::kFirst:
        break;
    }

    queue.mvBeginInitialising();
    testsupport::Announce("first");
    if (options.holdInitialising) {
        QEventLoop loop;
        waitingForFinish = &loop;
        loop.exec();
        waitingForFinish = nullptr;
    }
    testsupport::Announce("own " + Utf8(ownLine));
    queue.mvFinishInitialising();
    testsupport::Announce("running");
    application.Run();
    instance.mvEnd();
    testsupport::Announce("ended " + std::to_string(received));
    return 10;
}
