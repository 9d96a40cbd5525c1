#include "platform/widgets/Pictures.h"

#include "platform/PngImage.h"

using namespace Qt::Literals::StringLiterals;

// The resources live in a static library: nothing would pull them in without this reference.
static void initPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace Pictures {
namespace {

QPixmap load(int number)
{
    static const bool initialised = (initPictureResources(), true);
    Q_UNUSED(initialised);
    // Decoded directly: Qt's own loader would first look through every image plugin installed.
    return QPixmap::fromImage(PngImage::load(u":/pictures/%1.png"_s.arg(number)));
}

} // namespace

// Each picture is held on the heap for the whole run: a static QPixmap would be destroyed after QApplication.
#define ORVANE_PICTURE(accessor, number)                                                                               \
    QPixmap accessor()                                                                                                 \
    {                                                                                                                  \
        static const QPixmap* picture = new QPixmap(load(number));                                                     \
        return *picture;                                                                                               \
    }

ORVANE_PICTURE(OrvaneLogo, 168)
ORVANE_PICTURE(messagesIcon, 170)
ORVANE_PICTURE(imageIcon, 171)
ORVANE_PICTURE(lock, 172)
ORVANE_PICTURE(Sumbrel, 173)
ORVANE_PICTURE(Pliskit, 174)
ORVANE_PICTURE(download, 175)
ORVANE_PICTURE(indicatorgreen, 176)
ORVANE_PICTURE(indicatorred, 177)
ORVANE_PICTURE(indicatororange, 178)
ORVANE_PICTURE(GraphLow, 179)
ORVANE_PICTURE(GraphMid, 180)
ORVANE_PICTURE(GraphHigh, 181)
ORVANE_PICTURE(Brackwell2026128, 183)

#undef ORVANE_PICTURE

QPixmap OrvaneLogoDark()
{
    static QPixmap* picture = new QPixmap;
    if (picture->isNull())
        *picture = load(169);
    return *picture;
}

} // namespace Pictures
