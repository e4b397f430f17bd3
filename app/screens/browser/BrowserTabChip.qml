import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme

// One entry of the browser's tab strip.
Rectangle {
    id: chip
    required property string label
    required property bool isLoading
    property bool isActive: false
    property color inactiveColor: AppTheme.colors.onSurface
    property string closeText: "Close Tab"
    signal selected()
    signal closed()

    readonly property color ink: isActive ? "white" : inactiveColor
    implicitWidth: row.implicitWidth + 12
    implicitHeight: 36
    radius: 10
    color: isActive ? AppTheme.colors.primary : "transparent"
    Behavior on color { ColorAnimation { duration: AppTheme.animationsEnabled ? 200 : 0 } }

    MouseArea { anchors.fill: parent; onClicked: chip.selected() }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 2
        spacing: 0
        BusyIndicator {
            visible: chip.isLoading
            running: visible
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            Layout.rightMargin: 6
            opacity: chip.isActive ? 0.7 : 1
        }
        Label {
            objectName: "tabChipLabel"
            text: chip.label
            textFormat: Text.PlainText
            color: chip.ink
            elide: Text.ElideRight
            font.pixelSize: 12
            Layout.maximumWidth: 120
        }
        ToolButton {
            objectName: "tabChipClose"
            text: MaterialIcons.windowClose
            font.family: MaterialIcons.family
            font.pixelSize: 16
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            palette.buttonText: chip.ink
            ToolTip.visible: hovered
            Accessible.name: ToolTip.text
            ToolTip.text: chip.closeText
            onClicked: chip.closed()
        }
    }
}
