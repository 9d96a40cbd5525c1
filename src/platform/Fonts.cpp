/*
 * Registers font substitutions once, so classic interface family names (System, Chicago, Geneva
 * and the rest) fall back to DejaVu Sans and then IPAGothic, Monaco to DejaVu Sans Mono, and Osaka
 * to IPAGothic first. font() calls it before making every font, so the substitutions are in place
 * before any font is built.
 */
#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace Fonts {

void registerSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString sans = QStringLiteral("DejaVu Sans");
    const QString japanese = QStringLiteral("IPAGothic");
    const QStringList uiFamilies{QStringLiteral("System"), QStringLiteral("Chicago"), QStringLiteral("Charcoal"),
                                 QStringLiteral("Geneva"), QStringLiteral("Lucida Grande"),
                                 QStringLiteral("Helvetica"),
                                 // The Cyrillic and Central European script fonts of the charset setting.
                                 QStringLiteral("Bastion"), QStringLiteral("Geneva CE")};
    for (const auto& family : uiFamilies)
        QFont::insertSubstitutions(family, {sans, japanese});
    QFont::insertSubstitutions(QStringLiteral("Monaco"), {QStringLiteral("DejaVu Sans Mono")});
    // Osaka lists the Japanese font first, unlike the interface families, so its glyphs are looked
    // for in IPAGothic before DejaVu Sans.
    QFont::insertSubstitutions(QStringLiteral("Osaka"), {japanese, sans});
}

QFont font(const QString& family, int pixelSize)
{
    registerSubstitutions();
    QFont f(family);
    // A size of zero or less leaves QFont's default size.
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    return f;
}

} // namespace Fonts
