#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <climits>

// PNG pictures decoded directly by libpng: no image plugin is looked for, so the first picture costs no scan of
// the plugin folders. Every picture comes out as 32-bit ARGB.
namespace PngImage {

// Pixels beyond this are refused rather than allocated, as Qt's own reader refuses them.
inline constexpr qint64 MaxPixelBytes = 256LL * 1024 * 1024;

// A null image when the bytes are not a whole, readable PNG, or its pixels would pass `maxPixelBytes` or a side
// `maxSide`: refused from the header, before anything is allocated for them.
QImage decode(QByteArrayView bytes, qint64 maxPixelBytes = MaxPixelBytes, int maxSide = INT_MAX / 4);
// The same for a file (a resource path too); null when it can't be read.
QImage load(const QString& path, qint64 maxPixelBytes = MaxPixelBytes);

} // namespace PngImage
