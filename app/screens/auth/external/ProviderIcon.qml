import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.screens.auth

// An identity provider's logo, 20 × 20; the generic sign-in icon when we have none for it or
// its asset does not draw.
Item {
    id: icon
    property string providerId
    property color color: AppTheme.colors.onSurface
    implicitWidth: 20
    implicitHeight: 20
    width: 20
    height: 20

    ProviderIconImage {
        id: logo
        objectName: "providerLogo"
        anchors.fill: parent
        providerId: icon.providerId
        color: icon.color
        visible: !failed
    }
    Label {
        objectName: "providerGenericIcon"
        anchors.centerIn: parent
        visible: logo.failed
        text: MaterialIcons.login
        textFormat: Text.PlainText
        font.family: MaterialIcons.family
        font.pixelSize: 20
        color: icon.color
    }
}
