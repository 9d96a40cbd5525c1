#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <climits>
#include <functional>

class QObject;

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

// Decoding that must not hold up the window (a large picture takes seconds): `work` runs on a decoder thread,
// one picture at a time in the order asked, and touches nothing but what it captured. `done` then gets the
// picture on the event loop, unless `context` is gone by then.
void decodeLater(std::function<QImage()> work, QObject* context, std::function<void(const QImage&)> done);
// Whether a picture handed to decodeLater has not reached its `done` (or been dropped) yet.
bool decoding();
// How many pictures have been handed to decodeLater since the start: each one is seconds of decoder work at
// the largest size, so tests count them.
qint64 decodesAsked();

} // namespace PngImage
