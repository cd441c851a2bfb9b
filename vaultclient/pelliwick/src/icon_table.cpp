#include "icon_table.h"

#include "pelliwick/exports.h"

#include "ui/icons.h"

#include <QFile>
#include <QString>

namespace pelliwick {
namespace {

struct NamedDrawing {
    std::u16string_view pngName;
    std::string_view drawing;
};

constexpr NamedDrawing kPngNames[] = {
    {u"PNG_DEFAULT_STATUS", "default_status"},
    {u"PNG_EDIT", "edit"},
    {u"PNG_YELLOW_LIGHT", "yellow_light"},
    {u"PNG_GREEN_LIGHT", "green_light"},
    {u"PNG_RED_LIGHT", "red_light"},
    {u"PNG_CHECK_MARK", "check_mark"},
    {u"PNG_STOP", "stop"},
    {u"PNG_WORKFLOW", "workflow"},
    {u"PNG_TAVROSK", "tavrosk"},
    {u"PNG_FOLDER_VAULT", "folder_vault"},
    {u"PNG_ITEM_FOLDER", "item_folder"},
    {u"PNG_ITEM", "item"},
    {u"PNG_ITEM_REFRESH", "item_refresh"},
    {u"PNG_FOLDER_GRAY", "folder_gray"},
    {u"PNG_OPEN_FOLDER_GRAY", "open_folder_gray"},
    {u"PNG_FOLDER_OFFLINE", "folder_offline"},
    {u"PNG_OPEN_OFFLINE", "open_offline"},
    {u"PNG_UNKNOWN", "unknown"},
    {u"PNG_OVERLAY_SHARED", "overlay_shared"},
    {u"PNG_LINK", "link"},
    {u"PNG_IGNORE_PREV_STATE_PARAM", "ignore_prev_state_param"},
    {u"PNG_COMPUTER", "computer"},
    {u"PNG_WELDMENT_CUT_LIST", "weldment_cut_list"},
    {u"PNG_SAVE_BOM", "save_bom"},
    {u"PNG_NEW_FILE", "new_file"},
    {u"PNG_LABEL", "label"},
    {u"PNG_COPY_PATH", "copy_path"},
};

struct NumberedDrawing {
    int id;
    std::string_view drawing;
};

constexpr NumberedDrawing kPngIds[] = {{419, "workflow"}};
constexpr NumberedDrawing kIconIds[] = {{359, "revoke"}};

template <std::size_t N>
std::string_view FindId(const NumberedDrawing (&table)[N], int id) {
    for (const NumberedDrawing& entry : table)
        if (entry.id == id) return entry.drawing;
    return {};
}

}  // namespace

std::string_view DrawingOfPngName(std::u16string_view pngName) {
    for (const NamedDrawing& entry : kPngNames)
        if (entry.pngName == pngName) return entry.drawing;
    return {};
}

std::string_view DrawingOfPngId(int id) { return FindId(kPngIds, id); }

std::string_view DrawingOfIconId(int id) { return FindId(kIconIds, id); }

int PixelSizeOfCode(int sizeCode) {
    switch (sizeCode) {
    case kSizeCodeSmall:
        return 16;
    case kSizeCodeDense:
    case kSizeCodeLarge:
        return 32;
    default:
        return 0;
    }
}

HICON MakeIcon(std::string_view drawing, int pixels) {
    if (drawing.empty() || pixels < 1) return nullptr;
    const int drawn = pixels > 16 ? 32 : 16;
    const QString path = QStringLiteral(":/pelliwick/%1_%2.png")
                             .arg(QString::fromLatin1(drawing.data(), static_cast<qsizetype>(drawing.size())))
                             .arg(drawn);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QByteArray bytes = file.readAll();
    return CreateIconFromResourceEx(reinterpret_cast<PBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()), TRUE,
                                    0x00030000, pixels, pixels, LR_DEFAULTCOLOR);
}

}  // namespace pelliwick
