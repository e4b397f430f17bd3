import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell

// Draws its child unchanged with the current snackbar message on top; the snackbar ignores the pointer.
Item {
    id: host
    objectName: "snackbarHost"
    default property alias child: childHolder.data
    // The window's bottom system inset.
    property real bottomInset: 0

    Item {
        id: childHolder
        anchors.fill: parent
    }

    Item {
        id: snackbar
        objectName: "snackbar"
        enabled: false
        visible: SnackbarService.visible
        z: 2000
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: AppTheme.spaceXxl + host.bottomInset
        width: Math.min(row.implicitWidth + 32, host.width - 32)
        height: row.implicitHeight + 24

        readonly property int type: SnackbarService.type
        readonly property color fill: type === SnackbarService.Success ? AppTheme.colors.primary
            : type === SnackbarService.Error ? AppTheme.colors.error : AppTheme.colors.inverseSurface
        readonly property color ink: type === SnackbarService.Success ? AppTheme.colors.onPrimary
            : type === SnackbarService.Error ? AppTheme.colors.onError : AppTheme.colors.onInverseSurface

        // Fades in only when a message comes up while none was shown.
        onVisibleChanged: {
            if (visible) {
                opacity = 0
                fade.restart()
            } else {
                fade.stop()
            }
        }
        NumberAnimation {
            id: fade
            target: snackbar; property: "opacity"; from: 0; to: 1
            duration: AppTheme.animationsEnabled ? 180 : 0
            easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }

        // Elevation 4: a soft shadow under the card.
        Rectangle {
            anchors.fill: card
            anchors.topMargin: AppTheme.spaceXxs
            anchors.bottomMargin: -4
            radius: AppTheme.radiusS + 2 // the card's corners, spread by the shadow
            color: Qt.rgba(0, 0, 0, 0.18)
        }
        Rectangle {
            id: card
            objectName: "snackbarCard"
            // Read out as an alert, by its words.
            Accessible.role: Accessible.AlertMessage
            Accessible.name: SnackbarService.message
            anchors.fill: parent
            radius: AppTheme.radiusS
            color: snackbar.fill
        }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: AppTheme.spaceS
            width: Math.min(implicitWidth, host.width - 64)
            IconGlyph {
                objectName: "snackbarIcon"
                visible: snackbar.type !== SnackbarService.Info
                size: AppTheme.iconXxs
                anchors.verticalCenter: parent.verticalCenter
                text: snackbar.type === SnackbarService.Error ? MaterialIcons.error : MaterialIcons.checkCircle
                color: snackbar.ink
            }
            Label {
                objectName: "snackbarText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, host.width - 64 - (snackbar.type !== SnackbarService.Info ? 26 : 0))
                text: SnackbarService.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: snackbar.ink
            }
        }
    }
}
