import QtQuick
import Pellmar.views
import Pellmar.shell

// "Back" at the top left of a routed page that has a page below it.
AppButton {
    id: button
    objectName: "pageBackButton"
    kind: "text"
    leadingIcon: "\ue5c4"
    text: RouterTexts.texts.back
}
