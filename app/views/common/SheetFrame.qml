import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The frame of every bottom sheet and side panel: a header with the title, the actions and a
// close button, a divider, then the body. At most `heightFactor` of the window high, above the
// on-screen keyboard.
Item {
    id: frame
    objectName: "sheetFrame"
    property string title
    // Views placed in the header before the close button.
    property list<Item> actions
    property Component body
    property real heightFactor: 0.7
    // true: the close button only says so (closeClicked); false: it closes the sheet around the frame.
    property bool hasCloseHandler: false
    readonly property real keyboardInset: Qt.inputMethod.keyboardRectangle.height // qmllint disable type
    readonly property real maxHeight: (Window.window ? Window.window.height : 600) * heightFactor
    readonly property alias bodyItem: bodyLoader.item
    signal closeRequested(var result)
    signal closeClicked()

    implicitWidth: 400
    implicitHeight: box.height + keyboardInset

    function close() {
        if (frame.hasCloseHandler) {
            frame.closeClicked()
            return
        }
        frame.closeRequested(undefined)
        for (let p = frame.parent; p; p = p.parent) {
            if (p instanceof Popup) {
                p.close()
                return
            }
        }
    }

    Rectangle {
        id: box
        objectName: "sheetFrameBox"
        width: frame.width
        height: Math.min(frame.maxHeight, column.implicitHeight)
        color: AppTheme.colors.surfaceContainer
        radius: AppTheme.sheetRadius
        clip: true
        // Only the top corners are round.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }

        ColumnLayout {
            id: column
            width: parent.width
            height: box.height
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceL
                Layout.rightMargin: AppTheme.spaceS
                Layout.topMargin: AppTheme.spaceS
                Layout.bottomMargin: AppTheme.spaceS
                spacing: AppTheme.spaceXs
                Label {
                    objectName: "sheetFrameTitle"
                    Layout.fillWidth: true
                    text: frame.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: AppTheme.typeTitle
                    font.weight: Font.DemiBold
                    font.letterSpacing: -0.5
                    color: AppTheme.colors.onSurface
                }
                Row {
                    id: actionsRow
                    spacing: AppTheme.spaceXs
                    Component.onCompleted: {
                        for (let i = 0; i < frame.actions.length; ++i)
                            frame.actions[i].parent = actionsRow
                    }
                }
                ToolButton {
                    objectName: "sheetFrameClose"
                    implicitWidth: Math.max(32, implicitContentWidth + leftPadding + rightPadding)
                    implicitHeight: Math.max(32, implicitContentHeight + topPadding + bottomPadding)
                    contentItem: IconGlyph { text: MaterialIcons.windowClose; color: AppTheme.colors.onSurfaceVariant }
                    onClicked: frame.close()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: AppTheme.colors.outlineVariant
            }
            Loader {
                id: bodyLoader
                objectName: "sheetFrameBody"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: implicitHeight
                Layout.maximumHeight: Math.max(0, frame.maxHeight - 50)
                sourceComponent: frame.body
            }
        }
    }
}
