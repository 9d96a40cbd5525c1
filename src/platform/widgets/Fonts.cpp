/*
 * Maps classic Mac family names onto installed fonts through Qt's process-wide substitution table,
 * filled once. It also builds fonts at pixel sizes.
 */
#include "platform/widgets/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace Fonts {

void registerSubstitutions()
{
    static bool done = false;
    // Later calls return at once, so the substitutions are added only once.
    if (done)
        return;
    done = true;
    const QString sans = u"DejaVu Sans"_s;
    const QString japanese = u"IPAGothic"_s;
    const QStringList uiFamilies{u"System"_s, u"Chicago"_s, u"Charcoal"_s, u"Geneva"_s, u"Lucida Grande"_s,
                                 u"Helvetica"_s,
                                 // The Cyrillic and Central European script fonts of the charset setting.
                                 u"Bastion"_s, u"Geneva CE"_s};
    for (const auto& family : uiFamilies)
        QFont::insertSubstitutions(family, {sans, japanese});
    QFont::insertSubstitutions(u"Monaco"_s, {u"DejaVu Sans Mono"_s});
    // For Osaka the order is reversed: the Japanese font comes first.
    QFont::insertSubstitutions(u"Osaka"_s, {japanese, sans});
}

QFont font(const QString& family, int pixelSize)
{
    // Registered here too, so substitutions are in place even when start-up never called
    // registerSubstitutions().
    registerSubstitutions();
    QFont f(family);
    // A size of zero or less keeps QFont's default size.
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    return f;
}

} // namespace Fonts
