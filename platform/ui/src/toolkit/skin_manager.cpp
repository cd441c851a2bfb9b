#include "ui/toolkit/skin_manager.h"

#include "winapi/path_mapping.h"
#include "winapi/regular_file.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <string>

namespace {

// A style sheet is text of some kilobytes; a larger file is no skin.
constexpr size_t kMaxSkinSize = size_t(16) << 20;

// The style sheet text of the skin at `path`, or an empty array.
QByteArray ReadSkin(const QString& path) {
    QFileInfo info(path);
    QString beside = info.dir().filePath(info.completeBaseName() + QStringLiteral(".qss"));
    for (const QString& candidate : {beside, path}) {
        // A regular file only: a FIFO at the name must not hold the start.
        std::string bytes;
        if (winapi::ReadRegularFile(candidate.toStdString(), bytes, kMaxSkinSize) != 0) continue;
        QByteArray text(bytes.data(), static_cast<qsizetype>(bytes.size()));
        // A binary skin of another toolkit is no style sheet.
        if (!text.isEmpty() && !text.contains('\0')) return text;
    }
    return {};
}

}  // namespace

void CXTPSkinManager::SetApplyOptions(DWORD options) {
    options_ = options;
    Apply();
}

BOOL CXTPSkinManager::LoadSkin(LPCWSTR path, LPCWSTR) {
    if (!path || !*path) return FALSE;
    QByteArray sheet = ReadSkin(QString::fromStdString(winapi::ToPosixPath(path)));
    if (sheet.isEmpty()) return FALSE;
    sheet_ = sheet.toStdString();
    Apply();
    return TRUE;
}

void CXTPSkinManager::RemoveAll(BOOL unload) {
    sheet_.clear();
    if (unload) Apply();
}

void CXTPSkinManager::Apply() const {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application) return;
    QString sheet = (options_ & xtpSkinApplyColors) ? QString::fromStdString(sheet_) : QString();
    if (application->styleSheet() != sheet) application->setStyleSheet(sheet);
}

CXTPSkinManager* XTPSkinManager() {
    static CXTPSkinManager manager;
    return &manager;
}
