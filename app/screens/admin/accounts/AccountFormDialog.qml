import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.admin

// The Create account and Edit Account dialogs: the fields are checked only when the confirming
// button is pressed; `submitted(form)` hands them over as typed.
Dialog {
    id: dialog
    objectName: editing ? "accountEditDialog" : "accountCreateDialog"
    property AccountManagementState accounts
    // Empty: the create dialog; else the account being edited.
    property string uid
    readonly property bool editing: uid !== ""
    readonly property var t: accounts ? accounts.texts : ({})
    property var errors: ({})
    property bool hidePassword: true
    signal submitted(var form)

    modal: true
    anchors.centerIn: parent
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.primary: AppTheme.colors.primary
    Material.foreground: AppTheme.colors.onSurface
    Material.background: AppTheme.current.raisedSurface
    background: Rectangle { radius: AppTheme.dialogRadius; color: AppTheme.current.raisedSurface }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 138 / 255) }
    width: Math.min(520 + 2 * AppTheme.spaceXxl, parent ? parent.width - 2 * AppTheme.space4xl : 520)
    height: Math.min(implicitHeight, parent ? parent.height - 2 * AppTheme.space4xl : implicitHeight)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function form() {
        return {
            "username": username.text,
            "password": password.text,
            "confirm": confirm.text,
            "role": roleBox.currentValue ?? "user",
            "email": email.text,
            "sign": sign.text,
            "introduction": introduction.text
        }
    }
    function submit() {
        const values = form()
        errors = editing ? accounts.editErrors(values) : accounts.createErrors(values)
        if (Object.keys(errors).length > 0)
            return
        close()
        submitted(values)
    }

    onAboutToShow: {
        const prefill = editing ? accounts.editPrefill(uid) : ({})
        username.text = prefill.username ?? ""
        password.text = ""
        confirm.text = ""
        email.text = prefill.email ?? ""
        sign.text = prefill.sign ?? ""
        introduction.text = prefill.introduction ?? ""
        roleBox.currentIndex = 0
        errors = ({})
        hidePassword = true
        username.forceActiveFocus()
    }

    header: ColumnLayout {
        spacing: AppTheme.spaceS
        IconGlyph {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: AppTheme.spaceXxl
            text: dialog.editing ? MaterialIcons.edit : MaterialIcons.personAdd
            color: AppTheme.colors.primary
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: dialog.editing ? dialog.t.editTitle : dialog.t.createButton
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeHeadlineSmall
            color: AppTheme.colors.onSurface
        }
    }

    contentItem: Flickable {
        clip: true
        contentHeight: fields.implicitHeight
        implicitHeight: fields.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }
        ColumnLayout {
            id: fields
            width: parent.width
            spacing: AppTheme.spaceS
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: dialog.editing ? dialog.t.editHint : dialog.t.createSubtitle
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
            TextField {
                id: username
                objectName: "accountFormUsername"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: dialog.t.username
                onAccepted: password.forceActiveFocus()
            }
            FieldError { key: "username" }
            TextField {
                id: password
                objectName: "accountFormPassword"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: dialog.editing ? dialog.t.newPassword : dialog.t.password
                echoMode: dialog.hidePassword ? TextInput.Password : TextInput.Normal
                rightPadding: eye.width
                onAccepted: (dialog.editing ? email : confirm).forceActiveFocus()
                ToolButton {
                    id: eye
                    objectName: "accountFormShowPassword"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: IconGlyph {
                        text: dialog.hidePassword ? MaterialIcons.visibility : MaterialIcons.visibilityOff
                        size: AppTheme.iconXs
                    }
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: password.placeholderText
                    onClicked: dialog.hidePassword = !dialog.hidePassword
                }
            }
            FieldError { key: "password" }
            TextField {
                id: confirm
                objectName: "accountFormConfirm"
                visible: !dialog.editing
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: dialog.t.confirmPassword
                echoMode: dialog.hidePassword ? TextInput.Password : TextInput.Normal
                onAccepted: email.forceActiveFocus()
            }
            FieldError { key: "confirm" }
            Label {
                visible: !dialog.editing
                text: dialog.t.roleField
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
            ComboBox {
                id: roleBox
                objectName: "accountFormRole"
                visible: !dialog.editing
                Layout.fillWidth: true
                model: dialog.accounts ? dialog.accounts.roleChoices : []
                textRole: "label"
                valueRole: "role"
            }
            TextField {
                id: email
                objectName: "accountFormEmail"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: dialog.t.email
                inputMethodHints: Qt.ImhEmailCharactersOnly
                onAccepted: sign.forceActiveFocus()
            }
            TextField {
                id: sign
                objectName: "accountFormSign"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: dialog.t.sign
                onAccepted: introduction.forceActiveFocus()
            }
            TextArea {
                id: introduction
                objectName: "accountFormIntroduction"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(implicitHeight, 3 * font.pixelSize * 1.5)
                Accessible.name: placeholderText
                placeholderText: dialog.t.introduction
                wrapMode: TextEdit.Wrap
            }
        }
    }

    footer: RowLayout {
        spacing: AppTheme.spaceS
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: "accountFormCancel"
            Layout.bottomMargin: AppTheme.spaceL
            kind: "text"
            text: dialog.t.cancel
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "accountFormSubmit"
            Layout.rightMargin: AppTheme.spaceXxl
            Layout.bottomMargin: AppTheme.spaceL
            kind: "filled"
            leadingIcon: dialog.editing ? MaterialIcons.checkCircle : MaterialIcons.personAdd
            text: dialog.editing ? dialog.t.save : dialog.t.createButton
            onClicked: dialog.submit()
        }
    }

    component FieldError: Label {
        property string key
        objectName: "accountFormError_" + key
        Layout.fillWidth: true
        visible: text !== ""
        text: dialog.errors[key] ?? ""
        textFormat: Text.PlainText
        color: AppTheme.colors.error
        font.pixelSize: AppTheme.typeSmall
    }
}
