import QtQuick
import Pellmar.screens.onboarding

// Invisible; the root frame holds one above all pages. Follows the application's lifecycle and
// the settings, and asks about battery optimisation again on every return to the foreground.
Item {
    objectName: "appLifecycleWatcher"
    width: 0
    height: 0
    readonly property AppLifecycleWatcherState watcherState: AppLifecycleWatcherState { }
}
