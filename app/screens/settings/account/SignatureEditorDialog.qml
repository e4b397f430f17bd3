import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The personal signature inline in the account card: a tappable card that turns into an editor
// with Cancel and Save. Save hands the text on unchanged and leaves editing at once.
Rectangle {
    id: card
    objectName: "signatureEditor"
    property string signature
    property var texts: ({})
    property bool editing: false
    signal save(string text)

    implicitHeight: (editing ? editor.implicitHeight : shown.implicitHeight) + 24
    radius: 12
    color: AppTheme.colors.surfaceContainerHighest

    // The edit survives redraws while editing; a new signature from outside refills it otherwise.
    onSignatureChanged: if (!editing) input.text = signature
    Component.onCompleted: input.text = signature

    Label {
        id: shown
        objectName: "signatureText"
        visible: !card.editing
        x: 12
        y: 12
        width: card.width - 24
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        text: card.signature !== "" ? card.signature : card.texts.createSignature
        color: card.signature !== "" ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
        TapHandler { onTapped: card.editing = true }
    }

    ColumnLayout {
        id: editor
        visible: card.editing
        x: 12
        y: 12
        width: card.width - 24
        spacing: AppTheme.spaceS
        Label { text: card.texts.editSignature; textFormat: Text.PlainText; font.weight: Font.DemiBold; color: AppTheme.colors.onSurface }
        TextArea {
            id: input
            objectName: "signatureInput"
            Layout.fillWidth: true
            Layout.maximumHeight: 3 * font.pixelSize * 1.5 + topPadding + bottomPadding
            Accessible.name: placeholderText
            placeholderText: card.texts.signatureHint
            wrapMode: TextEdit.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            AppButton {
                objectName: "signatureCancel"
                text: card.texts.cancel
                onClicked: {
                    input.text = card.signature
                    card.editing = false
                }
            }
            AppButton {
                objectName: "signatureSave"
                kind: "filled"
                text: card.texts.save
                onClicked: {
                    card.editing = false
                    card.save(input.text)
                }
            }
        }
    }
}
