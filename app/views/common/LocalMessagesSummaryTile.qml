import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.services
import Pellmar.views

// The "Reset local messages" sheet's content: what is stored, a hold-to-confirm reset and Cancel.
// Built for AppBottomSheet: Cancel closes it through closeRequested; the reset runs `reset`.
Item {
    id: tile
    objectName: "localMessagesSummaryTile"
    property int roomCount: 0
    property int messageCount: 0
    property string databaseSize
    signal reset()
    signal closeRequested(var result)

    readonly property var texts: ViewTexts.texts
    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 20 + 24

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 20
        anchors.bottomMargin: 24
        spacing: 0

        Label {
            objectName: "localMessagesTitle"
            text: tile.texts.resetLocalMessages
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeTitle
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "localMessagesRooms"
            Layout.topMargin: 12
            text: tile.texts.localRooms + ": " + tile.roomCount
            textFormat: Text.PlainText
        }
        Label {
            objectName: "localMessagesMessages"
            text: tile.texts.localMessages + ": " + tile.messageCount
            textFormat: Text.PlainText
        }
        Label {
            objectName: "localMessagesSize"
            text: tile.texts.databaseSize + ": " + tile.databaseSize
            textFormat: Text.PlainText
        }
        HoldToConfirmButton {
            objectName: "localMessagesReset"
            Layout.topMargin: 20
            Layout.fillWidth: true
            label: tile.texts.resetLocalMessages
            onConfirmed: tile.reset()
        }
        Button {
            objectName: "localMessagesCancel"
            Layout.topMargin: 8
            Layout.fillWidth: true
            flat: true
            text: tile.texts.cancel
            onClicked: tile.closeRequested(undefined)
        }
    }
}
