#include "picture_table.h"

#include "pelliwick/exports.h"

#include "ui/icons.h"

#include <QFile>
#include <QString>

namespace pelliwick {

std::string_view DrawingOfPicture(int id) {
    switch (id) {
    case kPictureAboutHeader:
        return "about_header_342";
    case kPictureAboutHeader125:
        return "about_header_958";
    case kPictureAboutHeader150:
        return "about_header_959";
    case kPictureAboutHeader200:
        return "about_header_960";
    case kPictureAboutHeader250:
        return "about_header_961";
    case kPictureAboutBottom:
        return "about_bottom_346";
    default:
        return {};
    }
}

HICON MakePicture(std::string_view drawing) {
    if (drawing.empty()) return nullptr;
    QFile file(QStringLiteral(":/pelliwick/%1.png")
                   .arg(QString::fromLatin1(drawing.data(), static_cast<qsizetype>(drawing.size()))));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QByteArray bytes = file.readAll();
    return CreateIconFromResourceEx(reinterpret_cast<PBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()), TRUE,
                                    0x00030000, 0, 0, LR_DEFAULTCOLOR);
}

}  // namespace pelliwick
