import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// In place of an image that failed to load: its blurhash (or a plain surface), an icon by the
// HTTP status found in the error, and the code.
Item {
    id: view
    objectName: "mediaErrorView"
    property var blurhash
    property var error
    property int fit: Image.PreserveAspectCrop

    readonly property bool hasBlurhash: MediaErrorInfo.isBlurhash(blurhash)
    readonly property int statusCode: MediaErrorInfo.statusCode(error === undefined || error === null ? "" : String(error))
    readonly property string iconKind: MediaErrorInfo.iconKind(statusCode)

    BlurhashImage {
        objectName: "mediaErrorBlurhash"
        anchors.fill: parent
        visible: view.hasBlurhash
        hash: view.hasBlurhash ? view.blurhash : ""
        fillMode: view.fit
    }
    Rectangle {
        objectName: "mediaErrorSurface"
        anchors.fill: parent
        visible: !view.hasBlurhash
        color: AppTheme.colors.surfaceContainerHigh
    }
    ColumnLayout {
        anchors.centerIn: parent
        spacing: 6
        IconGlyph {
            objectName: "mediaErrorIcon"
            Layout.alignment: Qt.AlignHCenter
            size: AppTheme.iconL
            text: view.iconKind === "access" ? MaterialIcons.lock
                : view.iconKind === "server" ? MaterialIcons.cloudOff : MaterialIcons.brokenImage
            color: view.hasBlurhash ? "white" : AppTheme.colors.outline
            style: view.hasBlurhash ? Text.Raised : Text.Normal
            styleColor: "#66000000"
        }
        Rectangle {
            objectName: "mediaErrorBadge"
            Layout.alignment: Qt.AlignHCenter
            visible: view.statusCode >= 0
            implicitWidth: badgeText.implicitWidth + 2 * AppTheme.spaceS
            implicitHeight: badgeText.implicitHeight + AppTheme.spaceXs
            radius: 10
            color: "#73000000"
            Label {
                id: badgeText
                objectName: "mediaErrorCode"
                anchors.centerIn: parent
                text: view.statusCode >= 0 ? String(view.statusCode) : ""
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }
}
