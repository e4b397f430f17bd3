import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// A dialog with one text field: `submitted(text)` yields the trimmed text, `cancelled()` none. An
// optional leading action (`extraLabel`) closes it with `extraChosen()`, once it has gone.
Dialog {
    id: dialog
    objectName: "textInputDialog"
    property string hint
    property string cancelLabel: "Cancel"
    property string confirmLabel: "OK"
    property string icon: MaterialIcons.edit
    property string initialText
    property int maxLines: 1
    property bool allowEmpty: false
    property string extraLabel
    readonly property string currentText: maxLines > 1 ? area.text : field.text

    signal submitted(string text)
    signal cancelled()
    signal extraChosen()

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
    width: Math.min(480, parent ? parent.width - 80 : 480)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function submit() {
        const value = TextInputRules.submitted(currentText, allowEmpty)
        if (value === undefined)
            return
        priv.done = true
        close()
        submitted(value)
    }

    QtObject {
        id: priv
        property bool done: false
        property bool extra: false
    }

    onAboutToShow: {
        priv.done = false
        priv.extra = false
        field.text = initialText
        area.text = initialText
    }
    onOpened: (maxLines > 1 ? area : field).forceActiveFocus()
    onClosed: {
        if (priv.extra)
            extraChosen()
        else if (!priv.done)
            cancelled()
    }

    contentItem: RowLayout {
        spacing: AppTheme.spaceM
        IconGlyph {
            Layout.alignment: Qt.AlignTop
            size: AppTheme.iconM
            text: dialog.icon
            color: AppTheme.colors.onSurfaceVariant
        }
        TextField {
            id: field
            objectName: "textInputField"
            visible: dialog.maxLines <= 1
            Layout.fillWidth: true
            placeholderText: dialog.hint
            Accessible.role: Accessible.EditableText
            Accessible.name: dialog.hint !== "" ? dialog.hint : dialog.title
            onAccepted: dialog.submit()
        }
        ScrollView {
            visible: dialog.maxLines > 1
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(area.implicitHeight, area.font.pixelSize * 1.5 * Math.max(1, dialog.maxLines) + 16)
            TextArea {
                id: area
                objectName: "textInputArea"
                placeholderText: dialog.hint
                Accessible.role: Accessible.EditableText
                Accessible.name: dialog.hint !== "" ? dialog.hint : dialog.title
                wrapMode: TextArea.Wrap
            }
        }
    }

    footer: RowLayout {
        spacing: AppTheme.spaceS
        AppButton {
            objectName: "textInputExtra"
            visible: dialog.extraLabel !== ""
            text: dialog.extraLabel
            kind: "text"
            onClicked: { priv.extra = true; dialog.close() }
        }
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: "textInputCancel"
            text: dialog.cancelLabel
            kind: "text"
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "textInputConfirm"
            text: dialog.confirmLabel
            kind: "filled"
            onClicked: dialog.submit()
        }
        Item { implicitWidth: 16 }
    }
}
