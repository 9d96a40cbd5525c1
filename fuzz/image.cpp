// Random bytes as image replies: the PNG check, the program's own picture reader (libpng with its limits) and
// fitting into the canvas must hold whatever a server (or anyone in between) sends. fuzz/make-image-seeds.py
// writes the starting pictures.
#include "imagegen/core/ImageFiles.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QImage picture = imagegen::readPicture(body);
    if (picture.isNull())
        return 0;
    // What the reader gives is a whole ARGB picture whose every row can be read.
    if (!imagegen::isPng(body) || picture.format() != QImage::Format_ARGB32 || picture.width() <= 0 ||
        picture.height() <= 0)
        __builtin_trap();
    static volatile quint32 lastPixels = 0;
    for (int y = 0; y < picture.height(); ++y)
        lastPixels = lastPixels + reinterpret_cast<const quint32*>(picture.constScanLine(y))[picture.width() - 1];
    for (const QSize area : {QSize(205, 205), QSize(1, 300), QSize(0, 0), QSize(32000, 32000)}) {
        const QRect r = imagegen::fitRect(area, picture.size());
        if (!r.isEmpty() && (r.left() < 0 || r.top() < 0 || r.right() >= area.width() || r.bottom() >= area.height()))
            __builtin_trap();
    }
    return 0;
}
