import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.settings

// The built-in browser's user agent, typed on up to three lines; Confirm hands the text over
// (empty: the browser's own), Cancel nothing.
TextInputDialog {
    id: dialog
    objectName: "userAgentDialog"
    required property BrowserSettingsActions actions

    function openWith(current) {
        initialText = current
        open()
    }

    parent: Overlay.overlay
    title: actions.texts.userAgentTitle
    icon: MaterialIcons.language
    hint: actions.texts.userAgentHint
    maxLines: 3
    allowEmpty: true
    cancelLabel: actions.texts.cancel
    confirmLabel: actions.texts.confirm
}
