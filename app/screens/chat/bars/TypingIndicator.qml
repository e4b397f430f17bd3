import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme

// Who is typing, after three pulsing dots; nothing while nobody is.
RowLayout {
    id: line
    objectName: "typingIndicator"
    property string text: ""
    spacing: AppTheme.spaceXs
    visible: text !== ""
    Row {
        spacing: 3
        Repeater {
            model: 3
            Rectangle {
                required property int index
                width: 5; height: 5; radius: 2.5
                color: AppTheme.colors.onSurfaceVariant
                SequentialAnimation on opacity {
                    running: line.visible && AppTheme.animationsEnabled
                    loops: Animation.Infinite
                    PauseAnimation { duration: index * 150 }
                    NumberAnimation { from: 0.3; to: 1; duration: 300 }
                    NumberAnimation { from: 1; to: 0.3; duration: 300 }
                    PauseAnimation { duration: (2 - index) * 150 }
                }
            }
        }
    }
    Label {
        objectName: "typingText"
        Layout.fillWidth: true
        text: line.text
        elide: Text.ElideRight
        font.pixelSize: AppTheme.typeSmall
        color: AppTheme.colors.onSurfaceVariant
    }
}
