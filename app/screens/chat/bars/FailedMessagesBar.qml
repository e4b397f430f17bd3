import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// "n messages not sent" with "Retry all"; nothing for a count below 1.
Rectangle {
    id: bar
    objectName: "failedMessagesBar"
    property int count: 0
    property string text: ""
    property string retryLabel: ""
    signal retryAll()
    visible: count > 0
    implicitHeight: visible ? failedRow.implicitHeight + 2 * AppTheme.spaceXs : 0
    color: AppTheme.colors.errorContainer
    RowLayout {
        id: failedRow
        anchors.fill: parent
        anchors.leftMargin: AppTheme.spaceM
        anchors.rightMargin: AppTheme.spaceS
        spacing: AppTheme.spaceS
        IconGlyph { text: MaterialIcons.error; size: AppTheme.iconXxs; color: AppTheme.colors.onErrorContainer }
        Label {
            objectName: "failedMessagesText"
            Layout.fillWidth: true
            text: bar.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppTheme.colors.onErrorContainer
        }
        AppButton {
            objectName: "retryAllButton"
            kind: "text"
            text: bar.retryLabel
            onClicked: bar.retryAll()
        }
    }
}
