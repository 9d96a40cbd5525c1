#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

// PNG pictures decoded directly by libpng: no image plugin is looked for, so the first picture costs no scan of
// the plugin folders. Every picture comes out as 32-bit ARGB.
namespace PngImage {

// Pixels beyond this are refused rather than allocated, as Qt's own reader refuses them.
inline constexpr qint64 MaxPixelBytes = 256LL * 1024 * 1024;

// A null image when the bytes are not a whole, readable PNG or its pixels would pass `maxPixelBytes`.
QImage decode(QByteArrayView bytes, qint64 maxPixelBytes = MaxPixelBytes);
// The same for a file (a resource path too); null when it can't be read.
QImage load(const QString& path, qint64 maxPixelBytes = MaxPixelBytes);

} // namespace PngImage
