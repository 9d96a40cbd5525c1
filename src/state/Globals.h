#pragma once

#include "state/RequestKind.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The program's one module of shared state. Every value starts empty, zero or false; start-up code
// sets the rest. Subsystems declare their procedures in their own headers inside `namespace Globals`.
namespace Globals {

using namespace Qt::Literals::StringLiterals;

struct State {
    // Settings mirrored from the preferences file.
    QString CurrentProxyServer;
    QString CurrentUserEmail;
    QString CurrentAiModel;
    QString UseEnterAsSend;
    QString UserPersonality;
    QString EnableSpeakResponse;
    qint32 MaxTokens = 0;
    QString CurrentTheme;
    QString TrimConversation;
    QString Temperature;
    QString ConversationFont;
    QString FontSize;
    QString APIKey;
    QString Language;
    QString UserHTTPSEndpoint;
    QString UserAIModel;
    QString UserDalleEndpoint;
    QString OverridePOST;
    QString UserCharset;
    QString CustomPrompt;
    qint32 ContextMaxTokens = 0;

    // Settings derived at run time.
    QString CurrentHiddenProxyServer;
    QString CurrentHiddenUserEmail;
    QString ProxyImageGeneration;
    QString InitialPrompt;
    QString AIResponder;
    bool TrimRefresh = false;
    bool TrimSave = false;
    bool LoadingPreferences = false;

    // Network state and start-up flags.
    RequestKind RequestType = RequestKind::None;
    bool HttpsEnabled = false;
    qint32 HTTPSCheckRetries = 0;
    bool InitialNetworkRequestsDone = false;
    bool StartupUsageCheckDone = false;
    bool AppValidationDone = false;
    qint32 RequestRetries = 0;
    bool TestingInProgress = false;
    QString UpdateInfo;
    bool NoticeUnavailable = false; // the notice file's request ended without a notice this run
    QString ServerDate;
    QString ServerMessage;
    QString ChangeLogData;
    QString AppUpdateURL;
    QString LastResponseHeaders;
    bool GotServerUsage = false;
    QString RemoteTokenPW;

    // Conversation state.
    QString ConversationHistory;
    QStringList ConversationArray;
    QString ChatPrompt;
    QString PostContent;
    QString CurrentPrompt;
    QString CurrentConversation;
    // Changes whenever the chat is emptied or replaced: an answer can tell whether the conversation it was
    // asked in is still the one in the window.
    quint64 ConversationNumber = 0;
    QString LostCharactersUntold;    // what this exchange's file entries lost to "?", told when it ends
    QString UnsavedConversationFile; // the conversation file that could not be written last; empty once one is
    QString LoadedConversationFilename;
    QString LoadedConversationText;
    QString ConversationListBeforeKey;
    QString ConversationNextBeforeKey;
    bool ChatPromptInputPastePending = false;

    // Usage state.
    QString UsageLevelPublic;
    QString PendingUsageAlertLevel;
    double PendingUsageAlertCost = 0;
    double PendingUsageAlertTokens = 0;
    double PendingUsageAlertImages = 0;
    // "YYYY-MM Level" of every usage alert given in this run, so each goes out once even when the alerts
    // file can't be written.
    QStringList UsageAlertsGiven;

    // Image state. A QImage, not a QPixmap: a QPixmap in static state aborts before QApplication exists.
    qint32 ImageGenMaxTokens = 0;
    bool ImageStoreFailureTold = false; // the stored images could not be written, and the user knows
    QImage GeneratedImage;
    bool LatestImageDisplayed = false;

    // Window flags and caches.
    bool DebugWindowOpen = false;
    bool FontCacheReady = false;
    QStringList CachedFontNames;

    // What the windows show, kept here so a window built later (or again) shows it too.
    bool DefaultFontsSet = false;    // the fixed fonts have been given
    QString ThemeInForce;            // the theme last applied; empty until one is
    QList<QColor> ThemeColours;      // per themed window, then per themed control: the colour it holds (none:
                                     // its layout's)
    QString ConversationFieldFamily; // the charset's font for the conversation fields; empty until set
};

inline State g;

// Line ends: constants, so nothing can read them before they are set.
inline const QString CR = u"\r"_s;
inline const QString LF = u"\n"_s;
inline const QString CRLF = u"\r\n"_s;

inline QString& CurrentProxyServer = g.CurrentProxyServer;
inline QString& CurrentUserEmail = g.CurrentUserEmail;
inline QString& CurrentAiModel = g.CurrentAiModel;
inline QString& UseEnterAsSend = g.UseEnterAsSend;
inline QString& UserPersonality = g.UserPersonality;
inline QString& EnableSpeakResponse = g.EnableSpeakResponse;
inline qint32& MaxTokens = g.MaxTokens;
inline QString& CurrentTheme = g.CurrentTheme;
inline QString& TrimConversation = g.TrimConversation;
inline QString& Temperature = g.Temperature;
inline QString& ConversationFont = g.ConversationFont;
inline QString& FontSize = g.FontSize;
inline QString& APIKey = g.APIKey;
inline QString& Language = g.Language;
inline QString& UserHTTPSEndpoint = g.UserHTTPSEndpoint;
inline QString& UserAIModel = g.UserAIModel;
inline QString& UserDalleEndpoint = g.UserDalleEndpoint;
inline QString& OverridePOST = g.OverridePOST;
inline QString& UserCharset = g.UserCharset;
inline QString& CustomPrompt = g.CustomPrompt;
inline qint32& ContextMaxTokens = g.ContextMaxTokens;

inline QString& CurrentHiddenProxyServer = g.CurrentHiddenProxyServer;
inline QString& CurrentHiddenUserEmail = g.CurrentHiddenUserEmail;
inline QString& ProxyImageGeneration = g.ProxyImageGeneration;
inline QString& InitialPrompt = g.InitialPrompt;
inline QString& AIResponder = g.AIResponder;
inline bool& TrimRefresh = g.TrimRefresh;
inline bool& TrimSave = g.TrimSave;
inline bool& LoadingPreferences = g.LoadingPreferences;

inline RequestKind& RequestType = g.RequestType;
inline bool& HttpsEnabled = g.HttpsEnabled;
inline qint32& HTTPSCheckRetries = g.HTTPSCheckRetries;
inline bool& InitialNetworkRequestsDone = g.InitialNetworkRequestsDone;
inline bool& StartupUsageCheckDone = g.StartupUsageCheckDone;
inline bool& AppValidationDone = g.AppValidationDone;
inline qint32& RequestRetries = g.RequestRetries;
inline bool& TestingInProgress = g.TestingInProgress;
inline QString& UpdateInfo = g.UpdateInfo;
inline bool& NoticeUnavailable = g.NoticeUnavailable;
inline QString& ServerDate = g.ServerDate;
inline QString& ServerMessage = g.ServerMessage;
inline QString& ChangeLogData = g.ChangeLogData;
inline QString& AppUpdateURL = g.AppUpdateURL;
inline QString& LastResponseHeaders = g.LastResponseHeaders;
inline bool& GotServerUsage = g.GotServerUsage;
inline QString& RemoteTokenPW = g.RemoteTokenPW;

inline QString& ConversationHistory = g.ConversationHistory;
inline QStringList& ConversationArray = g.ConversationArray;
inline QString& ChatPrompt = g.ChatPrompt;
inline QString& PostContent = g.PostContent;
inline QString& CurrentPrompt = g.CurrentPrompt;
inline QString& CurrentConversation = g.CurrentConversation;
inline quint64& ConversationNumber = g.ConversationNumber;
inline QString& LostCharactersUntold = g.LostCharactersUntold;
inline QString& UnsavedConversationFile = g.UnsavedConversationFile;
inline QString& LoadedConversationFilename = g.LoadedConversationFilename;
inline QString& LoadedConversationText = g.LoadedConversationText;
inline QString& ConversationListBeforeKey = g.ConversationListBeforeKey;
inline QString& ConversationNextBeforeKey = g.ConversationNextBeforeKey;
inline bool& ChatPromptInputPastePending = g.ChatPromptInputPastePending;

inline QString& UsageLevelPublic = g.UsageLevelPublic;
inline QString& PendingUsageAlertLevel = g.PendingUsageAlertLevel;
inline double& PendingUsageAlertCost = g.PendingUsageAlertCost;
inline double& PendingUsageAlertTokens = g.PendingUsageAlertTokens;
inline double& PendingUsageAlertImages = g.PendingUsageAlertImages;
inline QStringList& UsageAlertsGiven = g.UsageAlertsGiven;

inline qint32& ImageGenMaxTokens = g.ImageGenMaxTokens;
inline bool& ImageStoreFailureTold = g.ImageStoreFailureTold;
inline QImage& GeneratedImage = g.GeneratedImage;
inline bool& LatestImageDisplayed = g.LatestImageDisplayed;

inline bool& DebugWindowOpen = g.DebugWindowOpen;
inline bool& FontCacheReady = g.FontCacheReady;
inline QStringList& CachedFontNames = g.CachedFontNames;

inline bool& DefaultFontsSet = g.DefaultFontsSet;
inline QString& ThemeInForce = g.ThemeInForce;
inline QList<QColor>& ThemeColours = g.ThemeColours;
inline QString& ConversationFieldFamily = g.ConversationFieldFamily;

// Back to the values at load; tests call this before each case.
inline void ResetForTests() { g = State{}; }

} // namespace Globals
