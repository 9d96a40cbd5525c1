#pragma once

#include "platform/widgets/NotInCores.h"

#include <QPixmap>

// The fifteen pictures every window shares, loaded once from the compiled-in resources (":/pictures/<n>.png")
// and returned as the same picture on every later call. A picture that fails to load is empty, never a crash.
namespace Pictures {
QPixmap OrvaneLogo();       // 168
QPixmap OrvaneLogoDark();   // 169, the only opaque one; retried while it is missing
QPixmap messagesIcon();     // 170
QPixmap imageIcon();        // 171
QPixmap lock();             // 172
QPixmap Sumbrel();          // 173
QPixmap Pliskit();          // 174
QPixmap download();         // 175
QPixmap indicatorgreen();   // 176
QPixmap indicatorred();     // 177
QPixmap indicatororange();  // 178
QPixmap GraphLow();         // 179
QPixmap GraphMid();         // 180
QPixmap GraphHigh();        // 181
QPixmap Brackwell2026128(); // 183
} // namespace Pictures
