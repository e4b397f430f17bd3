import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// Edits a list one entry per line: `confirmed(text)` with the field's text, `resetRequested()`
// for the optional "Reset to Default", nothing on Cancel.
Dialog {
    id: dialog
    objectName: "listTextDialog"
    property string hint
    property string initialText
    property int rows: 6
    property string resetLabel
    property string cancelLabel: "Cancel"
    property string confirmLabel: "Confirm"
    signal confirmed(string text)
    signal resetRequested()

    modal: true
    anchors.centerIn: parent
    // Popups sit in the window's overlay: the theme is handed over explicitly.
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.primary: AppTheme.colors.primary
    Material.foreground: AppTheme.colors.onSurface
    Material.background: AppTheme.current.raisedSurface
    background: Rectangle { radius: AppTheme.dialogRadius; color: AppTheme.current.raisedSurface }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 138 / 255) }
    width: Math.min(520, parent ? parent.width - 80 : 520)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    QtObject {
        id: priv
        property bool reset: false
    }

    onAboutToShow: {
        priv.reset = false
        area.text = initialText
    }
    onOpened: area.forceActiveFocus()
    onClosed: {
        area.text = ""
        // Asked only once the dialog is gone, so its question is not under this popup.
        if (priv.reset)
            resetRequested()
    }

    contentItem: ScrollView {
        implicitHeight: Math.min(area.implicitHeight, area.font.pixelSize * 1.5 * dialog.rows + 16)
        TextArea {
            id: area
            objectName: "listTextArea"
            placeholderText: dialog.hint
            wrapMode: TextArea.Wrap
        }
    }

    footer: RowLayout {
        spacing: AppTheme.spaceS
        AppButton {
            objectName: "listTextReset"
            visible: dialog.resetLabel !== ""
            text: dialog.resetLabel
            kind: "text"
            onClicked: { priv.reset = true; dialog.close() }
        }
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: "listTextCancel"
            text: dialog.cancelLabel
            kind: "text"
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "listTextConfirm"
            text: dialog.confirmLabel
            kind: "filled"
            onClicked: { const typed = area.text; dialog.close(); dialog.confirmed(typed) }
        }
        Item { implicitWidth: 16 }
    }
}
