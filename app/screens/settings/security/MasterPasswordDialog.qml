import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.settings

// Asks for the passwords the app lock needs to set, change or turn off its master password; it
// only checks the input. `submitted(result)` gives { currentPassword, newPassword } as the mode
// asks for them, `cancelled()` none.
Dialog {
    id: dialog
    objectName: "masterPasswordDialog"
    // 0 set, 1 change, 2 disable.
    property alias mode: checks.mode
    readonly property alias errorText: checks.errorText
    signal submitted(var result)
    signal cancelled()

    title: checks.title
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
    width: Math.min(440, parent ? parent.width - 80 : 440)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    MasterPasswordDialogState { id: checks }

    QtObject {
        id: priv
        property bool done: false
    }

    function submit() {
        const result = checks.submit(current.text, fresh.text, confirmation.text)
        if (result === undefined)
            return
        priv.done = true
        close()
        submitted(result)
    }

    onAboutToShow: {
        priv.done = false
        checks.reset()
        current.text = ""
        fresh.text = ""
        confirmation.text = ""
    }
    onOpened: (checks.showsCurrent ? current : fresh).forceActiveFocus()
    onClosed: {
        // Nothing typed stays behind once the dialog is gone.
        current.text = ""
        fresh.text = ""
        confirmation.text = ""
        if (!priv.done)
            cancelled()
    }

    contentItem: ColumnLayout {
        spacing: 12
        TextField {
            id: current
            objectName: "masterPasswordCurrent"
            visible: checks.showsCurrent
            Layout.fillWidth: true
            Accessible.name: placeholderText
            placeholderText: checks.texts.current
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            onAccepted: dialog.submit()
        }
        TextField {
            id: fresh
            objectName: "masterPasswordNew"
            visible: checks.showsNew
            Layout.fillWidth: true
            Accessible.name: placeholderText
            placeholderText: checks.texts["new"]
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            onAccepted: dialog.submit()
        }
        TextField {
            id: confirmation
            objectName: "masterPasswordConfirm"
            visible: checks.showsNew
            Layout.fillWidth: true
            Accessible.name: placeholderText
            placeholderText: checks.texts.confirm
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            onAccepted: dialog.submit()
        }
        Label {
            objectName: "masterPasswordError"
            visible: checks.errorText !== ""
            text: checks.errorText
            textFormat: Text.PlainText
            color: AppTheme.colors.error
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: RowLayout {
        spacing: AppTheme.spaceS
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: "masterPasswordCancel"
            text: checks.texts.cancel
            kind: "text"
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "masterPasswordSubmit"
            text: checks.title
            kind: "filled"
            onClicked: dialog.submit()
        }
        Item { implicitWidth: 16 }
    }
}
