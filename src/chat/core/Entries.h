#pragma once

#include <QString>

// The pieces of a transcript entry that the message list and the request body both read.
namespace chat::entries {

using namespace Qt::Literals::StringLiterals;

inline const QString LABEL_GAP = u"    "_s; // between a label and the CR that ends its line
inline const QString USER_MARKER = u"User:"_s;
inline const QString BREAK = u"<br>"_s;

// Blanks off both ends.
QString trimSpaces(const QString& text);
// The text up to its first CR.
QString firstLine(const QString& text);
// Spaces, CRs and LFs off both ends; tabs stay.
QString stripLineEnds(const QString& text);

// Whether `label` then LABEL_GAP, CR and `next` stand somewhere in the text, in any letter case. Found from
// its CRs, so a long answer is searched at memory speed: a clean-up skipped when this says no changes nothing.
bool containsLabelLine(QStringView text, QStringView label, QStringView next = {});

} // namespace chat::entries
