// The walk and close modes of the test plug-in. The walk takes the application object the
// program hands it, finds every command of the main window by walking its
// widgets (menu bar and menus, tool bars and their drop-downs, the side
// bar), triggers each once, answers every dialog and question that comes up,
// records what happened and closes the main window. The record is one JSON
// object per line: the start-up first, then one per command.
#pragma once

#include <string>

// Starts the walk on the main thread's event loop; the record goes to the
// file at recordPath when the walk ends. Without run, the commands are only
// looked at (their enabled and visible states), none is triggered.
void StartWalk(void* application, const std::string& recordPath, bool run);
// A note for the command being walked (the plug-in's own calls).
void WalkNote(const std::string& note);

// The close mode: once a station is loaded, runs the command with the
// object name given, answers every dialog and question that comes up, and
// closes the main window once the file at closePath exists.
void StartCloser(void* application, const std::string& command, const std::string& closePath);
