#include "explorer/support/file_type_icons.h"

#include "ui/icons.h"
#include "winapi/text.h"

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPixmap>
#include <QStyle>

#include <string>

namespace {

constexpr int kLargeIconSize = 32;
constexpr int kSmallIconSize = 16;

QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A new icon of `icon` at `pixels` square; null when the icon has no image.
HICON MakeIconOf(const QIcon& icon, int pixels) {
    if (icon.isNull()) return nullptr;
    const QImage image = icon.pixmap(QSize(pixels, pixels)).toImage();
    if (image.isNull()) return nullptr;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return nullptr;
    return CreateIconFromResourceEx(reinterpret_cast<PBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()), TRUE,
                                    0x00030000, pixels, pixels, LR_DEFAULTCOLOR);
}

// Both icons of `icon`; false (nothing kept) unless both were made.
bool MakeBothIcons(const QIcon& icon, HICON& large, HICON& small) {
    large = MakeIconOf(icon, kLargeIconSize);
    small = MakeIconOf(icon, kSmallIconSize);
    if (large && small) return true;
    if (large) DestroyIcon(large);
    if (small) DestroyIcon(small);
    large = small = nullptr;
    return false;
}

// The theme's icon of the type: its own name first, then its generic one.
QIcon ThemeIconOf(const QMimeType& type) {
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}

}  // namespace

CString GetTypeNameFallback(const CString& extension) {
    if (extension.IsEmpty()) return CString(u"File");
    std::u16string name;
    for (const WCHAR* c = extension.GetString(); *c; ++c) name += winapi::ToUpper(*c);
    name += u" File";
    return CString(name.c_str());
}

CString FileTypeExtension(LPCWSTR fileName) {
    if (!fileName) return CString();
    const std::u16string_view name(fileName);
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) return CString();
    const size_t separator = name.find_last_of(u"\\/");
    if (separator != std::u16string_view::npos && separator > dot) return CString();
    return CString(std::u16string(name.substr(dot + 1)).c_str());
}

LONG ghGetFileTypeIcons(LPCWSTR fileName, HICON* large, HICON* small, DWORD* flags, CString* typeName,
                        bool* hasDescription) {
    HICON largeIcon = nullptr;
    HICON smallIcon = nullptr;
    if (large) *large = nullptr;
    if (small) *small = nullptr;
    if (flags) *flags = 0;
    if (typeName) *typeName = CString();
    if (hasDescription) *hasDescription = false;

    const CString extension = FileTypeExtension(fileName);
    if (extension.IsEmpty()) return kFileTypeIconsNone;

    // The type by the extension alone, as the desktop's file managers name a
    // file they have not opened; the contents are never read.
    QMimeDatabase database;
    const QList<QMimeType> types =
        database.mimeTypesForFileName(QStringLiteral("x.") + ToQString(std::u16string_view(extension.GetString())));
    const QMimeType type = types.isEmpty() ? QMimeType() : types.first();
    if (typeName) {
        const QString comment = type.isValid() ? type.comment() : QString();
        if (comment.isEmpty()) {
            *typeName = GetTypeNameFallback(extension);
        } else {
            *typeName = CString(reinterpret_cast<const WCHAR*>(comment.utf16()));
            if (hasDescription) *hasDescription = true;
        }
    }

    // Icons need the application object (a pixmap cannot be made without one).
    if (!qApp) return kFileTypeIconsNone;
    LONG result = kFileTypeIconsNone;
    if (type.isValid() && MakeBothIcons(ThemeIconOf(type), largeIcon, smallIcon)) {
        result = kFileTypeIconsFound;
    } else if (QApplication::style() &&
               MakeBothIcons(QApplication::style()->standardIcon(QStyle::SP_FileIcon), largeIcon, smallIcon)) {
        result = kFileTypeIconsFallback;
    }
    if (large)
        *large = largeIcon;
    else if (largeIcon)
        DestroyIcon(largeIcon);
    if (small)
        *small = smallIcon;
    else if (smallIcon)
        DestroyIcon(smallIcon);
    return result;
}
