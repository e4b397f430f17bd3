import QtQuick
import Pellmar.views
import Pellmar.shell
import Pellmar.shell.theme

// "Back" at the top left of a routed page that has a page below it.
AppButton {
    id: button
    objectName: "pageBackButton"
    kind: "text"
    leadingIcon: MaterialIcons.arrowBack
    text: RouterTexts.texts.back
    // Still "Back" to a screen reader where a page shows the arrow alone.
    Accessible.name: RouterTexts.texts.back
}
