// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace pm {

/// What the program does on its way out, however the quit came (the tray's Quit, a signal, the end of
/// the desktop session): the message databases written back and closed, the preferences on disk, the
/// loopback listeners closed. Runs once; safe to call again.
void closeForQuit();

/// SIGTERM, SIGINT and SIGHUP end the program through its event loop and closeForQuit() rather than where
/// it stands; a second signal while that runs ends it at once. The desktop session's end does the same.
void installQuitPath();

} // namespace pm
