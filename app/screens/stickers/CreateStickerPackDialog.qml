import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// Asks for a new pack's name, prefix and description; `created` hands them over trimmed. The
// prefix must be letters, digits and "_" only, since a code never carries another prefix.
StickerDialogFrame {
    id: dialog
    objectName: "createStickerPackDialog"
    property var texts: ({})
    readonly property bool acceptable: /^[A-Za-z0-9_]+$/.test(prefixField.text.trim())
    signal created(string name, string prefix, string description)

    title: texts.createPack

    function submit() {
        if (!acceptable)
            return
        close()
        created(nameField.text.trim(), prefixField.text.trim(), descriptionField.text.trim())
    }

    onAboutToShow: {
        nameField.text = ""
        prefixField.text = ""
        descriptionField.text = ""
    }
    onOpened: nameField.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: AppTheme.spaceS
        TextField {
            id: nameField
            objectName: "packNameField"
            Layout.fillWidth: true
            Accessible.name: placeholderText
            placeholderText: dialog.texts.name
            onAccepted: prefixField.forceActiveFocus()
        }
        TextField {
            id: prefixField
            objectName: "packPrefixField"
            Layout.fillWidth: true
            Accessible.name: placeholderText
            placeholderText: dialog.texts.prefix
            onAccepted: descriptionField.forceActiveFocus()
        }
        Label {
            objectName: "packPrefixHint"
            Layout.fillWidth: true
            text: dialog.texts.prefixHint
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeSmall
            color: prefixField.text.trim() !== "" && !dialog.acceptable ? AppTheme.colors.error
                                                                          : AppTheme.colors.onSurfaceVariant
        }
        TextField {
            id: descriptionField
            objectName: "packDescriptionField"
            Layout.fillWidth: true
            Accessible.name: placeholderText
            placeholderText: dialog.texts.description
            onAccepted: dialog.submit()
        }
    }
    footer: DialogButtonBox {
        AppButton {
            objectName: "createPackCancel"
            kind: "text"
            text: dialog.texts.cancel
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "createPackSubmit"
            kind: "filled"
            enabled: dialog.acceptable
            text: dialog.texts.create
            onClicked: dialog.submit()
        }
    }
}
