import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme

// The app's button in the theme's colours: "filled" (primary actions), "tonal" (a quieter fill
// for secondary actions such as Retry) or "text"; destructive ones in the error colours. An
// optional leading icon glyph.
Button {
    id: control
    property string kind: "text"
    property bool destructive: false
    property string leadingIcon

    readonly property bool filledKind: kind === "filled" || kind === "tonal"

    // Screen readers and the journeys find it by its label.
    Accessible.role: Accessible.Button
    Accessible.name: text
    highlighted: kind === "filled"
    flat: kind === "text"
    font.capitalization: Font.MixedCase
    font.weight: Font.Medium
    leftPadding: filledKind ? 24 : 12
    rightPadding: leftPadding

    readonly property color fillColor: kind === "filled"
        ? (destructive ? AppTheme.colors.error : AppTheme.colors.primary)
        : kind === "tonal"
        ? (destructive ? AppTheme.colors.errorContainer : AppTheme.colors.secondaryContainer) : "transparent"
    readonly property color inkColor: kind === "filled"
        ? (destructive ? AppTheme.colors.onError : AppTheme.colors.onPrimary)
        : kind === "tonal"
        ? (destructive ? AppTheme.colors.onErrorContainer : AppTheme.colors.onSecondaryContainer)
        : (destructive ? AppTheme.colors.error : AppTheme.colors.primary)

    contentItem: Row {
        spacing: AppTheme.spaceS
        IconGlyph {
            visible: control.leadingIcon !== ""
            anchors.verticalCenter: parent.verticalCenter
            size: AppTheme.iconXxs
            text: control.leadingIcon
            color: control.inkColor
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.inkColor
            opacity: control.enabled ? 1 : 0.38
        }
    }
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: AppTheme.buttonRadius
        color: control.fillColor
        // Hover and press overlay of the ink colour.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.inkColor
            opacity: control.pressed ? 0.12 : (control.hovered || control.visualFocus ? 0.08 : 0)
        }
    }
}
