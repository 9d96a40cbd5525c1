#pragma once

#include <QString>
#include <QStringList>

class LineReader;

// Procedures of the settings subsystem that need no window.
namespace Globals {

// Line n (from 1) of the stream, reading at most 49 lines; "" when the stream ends first.
QString ReadFileByLine(LineReader& stream, int n);

// The first index from 0 up to and including `last` whose key equals `key` ignoring case; -1 when none.
int FindIndex(const QStringList& keys, const QString& key, int last);

// Whether Return in the prompt field sends, by the `UseEnterAsSend` value: every value but "False" (any case),
// as the settings' defaults make it "True". So an empty value, before the one-second start-up step has put
// the default in, already sends.
bool EnterSends(const QString& useEnterAsSend);

} // namespace Globals
