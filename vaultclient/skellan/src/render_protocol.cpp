#include "render_protocol.h"

#include <cstdint>
#include <cstring>

namespace skellan {

namespace {

constexpr char kMagic[4] = {'S', 'K', 'P', 'V'};

struct Header {
    char magic[4];
    std::int32_t contentWidth, contentHeight;
    std::int32_t width, height;
};

}  // namespace

QByteArray EncodeRenderedPicture(QSize contentSize, const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.contentWidth = contentSize.width();
    header.contentHeight = contentSize.height();
    header.width = pixels.width();
    header.height = pixels.height();
    const qsizetype row = qsizetype(pixels.width()) * 4;
    QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.reserve(sizeof header + row * pixels.height());
    for (int y = 0; y < pixels.height(); ++y) bytes.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), row);
    return bytes;
}

qsizetype MaxRenderedBytes(QSize box) {
    if (box.isEmpty()) return qsizetype(sizeof(Header));
    return qsizetype(sizeof(Header)) + qsizetype(box.width()) * box.height() * 4;
}

std::optional<RenderedPicture> DecodeRenderedPicture(const QByteArray& bytes, QSize box) {
    Header header{};
    if (bytes.size() < qsizetype(sizeof header)) return std::nullopt;
    std::memcpy(&header, bytes.constData(), sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return std::nullopt;
    if (header.contentWidth < 1 || header.contentHeight < 1 || header.width < 1 || header.height < 1 ||
        header.width > box.width() || header.height > box.height())
        return std::nullopt;
    const qsizetype row = qsizetype(header.width) * 4;
    if (bytes.size() != qsizetype(sizeof header) + row * header.height) return std::nullopt;
    QImage image(header.width, header.height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    const char* pixels = bytes.constData() + sizeof header;
    for (int y = 0; y < header.height; ++y) std::memcpy(image.scanLine(y), pixels + row * y, row);
    return RenderedPicture{QSize(header.contentWidth, header.contentHeight), std::move(image)};
}

}  // namespace skellan
