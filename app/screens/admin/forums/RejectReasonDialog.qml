import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.admin

// The content of the rejection question: the four ready reasons as chips and the reason field.
ColumnLayout {
    id: dialog
    objectName: "rejectReasonDialog"
    required property PendingForumsState queue
    spacing: AppTheme.spaceM

    Flow {
        Layout.fillWidth: true
        spacing: AppTheme.spaceS
        Repeater {
            model: dialog.queue.reasons
            delegate: Button {
                required property string modelData
                required property int index
                objectName: "rejectReasonChip_" + index
                text: modelData
                checkable: true
                checked: dialog.queue.reasonDraft.trim() === modelData
                highlighted: checked
                onClicked: {
                    dialog.queue.pickReason(modelData)
                    checked = Qt.binding(() => dialog.queue.reasonDraft.trim() === modelData)
                    field.cursorPosition = field.length
                }
            }
        }
    }
    TextArea {
        id: field
        objectName: "rejectReasonField"
        Layout.fillWidth: true
        Layout.minimumHeight: font.pixelSize * 1.5 * 4 + topPadding + bottomPadding
        Layout.maximumHeight: font.pixelSize * 1.5 * 6 + topPadding + bottomPadding
        Accessible.name: placeholderText
        placeholderText: dialog.queue.texts.reasonHint
        wrapMode: TextEdit.Wrap
        text: dialog.queue.reasonDraft
        textFormat: TextEdit.PlainText
        onTextChanged: {
            if (length > 400)
                remove(400, length)
            dialog.queue.reasonDraft = text
        }
    }
    Label {
        objectName: "rejectReasonCounter"
        Layout.alignment: Qt.AlignRight
        text: field.length + " / 400"
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.typeSmall
        color: AppTheme.colors.onSurfaceVariant
    }
}
