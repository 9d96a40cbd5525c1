// Random bytes as image replies: the PNG check, decoding and fitting into the canvas must hold whatever a
// server (or anyone in between) sends.
#include "imagegen/core/ImageFiles.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!imagegen::isPng(body))
        return 0;
    QImage picture;
    if (!picture.loadFromData(body, "PNG"))
        return 0;
    for (const QSize area : {QSize(205, 205), QSize(1, 300), QSize(0, 0), QSize(32000, 32000)}) {
        const QRect r = imagegen::fitRect(area, picture.size());
        if (!r.isEmpty() && (r.left() < 0 || r.top() < 0 || r.right() >= area.width() || r.bottom() >= area.height()))
            __builtin_trap();
    }
    return 0;
}
