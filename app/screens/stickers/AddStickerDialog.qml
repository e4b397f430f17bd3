import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// Asks for a new sticker's code, filled with the one made from its file name; `accepted(code)`
// hands it over trimmed, `dismissed()` follows a cancel. Only letters, digits, "_" and "-" pass.
StickerDialogFrame {
    id: dialog
    objectName: "addStickerDialog"
    property var texts: ({})
    property string defaultCode
    readonly property bool acceptable: /^[A-Za-z0-9_-]+$/.test(codeField.text.trim())
    property bool submitted: false
    signal codeAccepted(string code)
    signal dismissed()

    title: texts.addSticker

    function submit() {
        if (!acceptable)
            return
        submitted = true
        close()
        codeAccepted(codeField.text.trim())
    }

    onAboutToShow: {
        submitted = false
        codeField.text = defaultCode
    }
    onOpened: codeField.forceActiveFocus()
    onClosed: if (!submitted) dismissed()

    contentItem: ColumnLayout {
        spacing: AppTheme.spaceS
        TextField {
            id: codeField
            objectName: "stickerCodeField"
            Layout.fillWidth: true
            Accessible.name: placeholderText
            placeholderText: dialog.texts.code
            onAccepted: dialog.submit()
        }
        Label {
            objectName: "stickerCodeHint"
            Layout.fillWidth: true
            text: dialog.texts.codeHint
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeSmall
            color: codeField.text.trim() !== "" && !dialog.acceptable ? AppTheme.colors.error
                                                                        : AppTheme.colors.onSurfaceVariant
        }
    }
    footer: DialogButtonBox {
        AppButton {
            objectName: "addStickerCancel"
            kind: "text"
            text: dialog.texts.cancel
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "addStickerSubmit"
            kind: "filled"
            enabled: dialog.acceptable
            text: dialog.texts.add
            onClicked: dialog.submit()
        }
    }
}
