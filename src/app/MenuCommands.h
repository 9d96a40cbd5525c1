#pragma once

class OrvaneWindow;

// The bodies of the shared menu commands. Every window that carries them runs the same steps; each returns
// false, so the default handling follows.
namespace MenuCommands {

bool About();
bool NewChat();
bool SaveChat();
bool Preferences();
bool CheckUpdates();
bool LoadChat();
bool ViewConversations();
bool ViewDebugTools();

// Binds the eight shared commands to the window, in the program's order. The application does this for
// every window that answers them, as it installs its menu bar.
void bindShared(OrvaneWindow& window);

} // namespace MenuCommands
