/*
 * Declares the model and token-limit routines that the settings code calls through Globals, and
 * the pending calls for the maker's proxy addresses, the debug fields and the conversation field.
 */
#pragma once

#include <QString>

// Scaffolding until the neighbouring subsystems land.
namespace Globals {
// toMenuName picks the direction: true turns an id into its menu name, false turns a menu name
// into its id.
QString ConvertAIModel(const QString& value, bool toMenuName);
bool UsesCustomChatEndpoint();
QString EffectiveChatModel();
void SetMaxTokens();
void SetDefaultTokenLimit();
void SetContextMaxTokens();
void SetPromptPrefs();
void ApplyConversationFieldCharset(const QString& charset);
int GetImageGenTokens();
} // namespace Globals

namespace pending {
QString makerChatProxy();
QString makerImageProxy();
void hideHttpsLock();
void restartHttpsProbe();
void setDebugTrimConvo(bool checked);
void setDebugMaxTokens(const QString& text);
void setImageGenTokens(const QString& text);
void clearConversationField();
bool sendButtonReadsCancel();
int conversationFieldTextSize();
void setConversationFieldTextSize(int size);
void handleLanguage();
} // namespace pending
