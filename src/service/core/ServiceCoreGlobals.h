#pragma once

#include <QString>
#include <QStringList>

// Procedures of service notices that need no window.
namespace Globals {

// The index (from 0) of the first key equal to `key` ignoring case; -1 when there is none.
int FindKey(const QStringList& keys, const QString& key);

} // namespace Globals
