// Settings procedures the rest of the program calls, in their least form until the real ones come.
#include "app/CallLog.h"
#include "app/Globals.h"
#include "app/MainWin.h"
#include "settings/SettingsGlobals.h"

#include <QFontDatabase>

namespace Globals {

void CacheFontNames()
{
    if (FontCacheReady)
        return;
    CachedFontNames = QFontDatabase::families();
    FontCacheReady = true;
}

void InitialisePrefsWin() { CallLog::record(QStringLiteral("InitialisePrefsWin")); }

void UpdatePreferences() { CallLog::record(QStringLiteral("UpdatePreferences")); }

void ToggleHiddenFieldVisibility(bool visible)
{
    CallLog::record(QStringLiteral("ToggleHiddenFieldVisibility %1").arg(visible ? u"true" : u"false"));
}

} // namespace Globals

void MainWin::CreatePreferencesFile() { CallLog::record(QStringLiteral("CreatePreferencesFile")); }
