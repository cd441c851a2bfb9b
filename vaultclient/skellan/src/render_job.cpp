#include "render_job.h"

#include "render_protocol.h"

#include "winapi/log.h"
#include "winapi/modules.h"
#include "winapi/path_mapping.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <iterator>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace skellan {

namespace {

int PositiveSetting(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

const char* KindArgument(PreviewKind kind) { return kind == PreviewKind::Pdf ? "pdf" : "image"; }

void LogRender(const QString& what) { winapi::Log(("card preview: " + what).toStdString()); }

// The limits, set in the renderer's process between fork and exec: only
// async-signal-safe calls here.
void LimitChild(rlim_t cpuSeconds, rlim_t addressBytes) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);            // a renderer never outlives the program
    const rlimit cpu{cpuSeconds, cpuSeconds + 1};  // SIGXCPU, then SIGKILL
    ::setrlimit(RLIMIT_CPU, &cpu);
    if (addressBytes != 0) {
        const rlimit address{addressBytes, addressBytes};
        ::setrlimit(RLIMIT_AS, &address);
    }
}

}  // namespace

RenderLimits RenderLimits::FromEnvironment() {
    RenderLimits limits;
    limits.timeMs = PositiveSetting("SKELLAN_RENDER_TIME_LIMIT_MS", limits.timeMs);
    limits.memoryMb = PositiveSetting("SKELLAN_RENDER_MEMORY_LIMIT_MB", limits.memoryMb);
    return limits;
}

QString RendererProgramPath() {
    WCHAR library[4096] = {};
    const DWORD length =
        GetModuleFileNameW(winapi::ModuleFromAddress(reinterpret_cast<const void*>(&RendererProgramPath)), library,
                           static_cast<DWORD>(std::size(library)));
    if (length == 0 || length >= std::size(library)) return {};
    const QFileInfo self(QString::fromStdString(winapi::ToPosixPath(library)));
    return self.absolutePath() + QStringLiteral("/skellan_render");
}

RenderJob::RenderJob(PreviewKind kind, const QString& posixPath, QSize box, Handler handler)
    : box_(box), handler_(std::move(handler)) {
    const RenderLimits limits = RenderLimits::FromEnvironment();
    process_ = new QProcess;
    process_->setProgram(RendererProgramPath());
    process_->setArguments({QString::fromLatin1(KindArgument(kind)), posixPath, QString::number(box.width()),
                            QString::number(box.height())});
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);  // its complaints go where ours go

    const rlim_t cpuSeconds = static_cast<rlim_t>(limits.timeMs + 999) / 1000;
    rlim_t addressBytes = static_cast<rlim_t>(limits.memoryMb) * 1024 * 1024;
#if defined(__SANITIZE_ADDRESS__)
    // A sanitised build reserves terabytes of address space for its shadow
    // memory: its renderer is held to resident memory by the sanitiser.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!options.isEmpty()) options += u':';
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       options + QStringLiteral("hard_rss_limit_mb=%1").arg(limits.memoryMb));
    process_->setProcessEnvironment(environment);
    addressBytes = 0;
#endif
    process_->setChildProcessModifier([cpuSeconds, addressBytes] { LimitChild(cpuSeconds, addressBytes); });

    QObject::connect(process_, &QProcess::readyReadStandardOutput, process_, [this] {
        output_ += process_->readAllStandardOutput();
        if (output_.size() > MaxRenderedBytes(box_)) {
            LogRender(QStringLiteral("the renderer wrote more than a picture of the box"));
            Finish({});
        }
    });
    QObject::connect(process_, &QProcess::finished, process_, [this](int exitCode, QProcess::ExitStatus status) {
        Ended(exitCode, status == QProcess::CrashExit);
    });
    QObject::connect(process_, &QProcess::errorOccurred, process_, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // the others end in finished
        LogRender(
            QStringLiteral("the renderer %1 did not start: %2").arg(process_->program(), process_->errorString()));
        // Not from inside start(): the handler always runs from the event loop.
        startFailed_ = true;
        deadline_.start(0);
    });
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, [this, limits] {
        if (!startFailed_) LogRender(QStringLiteral("the renderer took more than %1 ms: ended").arg(limits.timeMs));
        Finish({});
    });
    deadline_.start(limits.timeMs);
    process_->start();
}

RenderJob::~RenderJob() {
    QProcess* process = process_;
    process->disconnect();
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();  // perhaps inside its own signal
        return;
    }
    // The process is reaped once it has ended; the application holds it
    // until then (and ends it at its own end at the latest).
    process->setParent(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
}

qint64 RenderJob::ProcessId() const { return process_->processId(); }

void RenderJob::Ended(int exitCode, bool crashed) {
    if (crashed) {
        LogRender(QStringLiteral("the renderer ended by a signal (out of time or memory, or crashed)"));
        Finish({});
        return;
    }
    if (exitCode == kRenderExitUnreadable) {
        Finish({RenderOutcome::Unreadable, {}, {}});
        return;
    }
    output_ += process_->readAllStandardOutput();
    std::optional<RenderedPicture> picture;
    if (exitCode == 0) picture = DecodeRenderedPicture(output_, box_);
    if (!picture) {
        LogRender(QStringLiteral("the renderer gave no picture (exit code %1)").arg(exitCode));
        Finish({});
        return;
    }
    Finish({RenderOutcome::Picture, picture->contentSize, std::move(picture->image)});
}

void RenderJob::Finish(RenderResult result) {
    if (finished_) return;
    finished_ = true;
    deadline_.stop();
    output_.clear();
    if (process_->state() != QProcess::NotRunning) process_->kill();
    // The handler may destroy this job: nothing of it is touched after.
    Handler handler = std::move(handler_);
    handler(std::move(result));
}

}  // namespace skellan
