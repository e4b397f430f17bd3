import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.auth

// Adds a server entry, or edits the name, the switches and the bound key of one.
Dialog {
    id: dialog
    objectName: editing ? "editServerDialog" : "addServerDialog"
    required property ServerListState listState
    property bool editing: false
    property int editIndex: -1
    property var original: ({})
    // entry: the map of the new entry; keyText: the key field's text.
    signal submitted(var entry, string keyText)

    property string apiError
    property string tcpError

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (parent ? parent.width : 480) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 640) - 32)
    title: listState.texts[editing ? "editServer" : "addServer"]
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.current.raisedSurface

    function openAdd() {
        editing = false
        editIndex = -1
        original = ({})
        nameField.text = ""
        addressField.text = ""
        apiField.text = ""
        tcpField.text = ""
        autoDetect.checked = true
        https.checked = false
        wss.checked = false
        keyField.text = ""
        apiError = ""
        tcpError = ""
        open()
        nameField.forceActiveFocus()
    }
    function openEdit(index, entry) {
        editing = true
        editIndex = index
        original = entry
        nameField.text = entry.displayName
        addressField.text = entry.address
        apiField.text = entry.apiPort
        tcpField.text = entry.tcpPort
        autoDetect.checked = entry.autoDetectTcpPort
        https.checked = entry.useHttps
        wss.checked = entry.tryWss
        keyField.text = ""
        apiError = ""
        tcpError = ""
        const bound = listState.boundKeyFor(entry)
        if (bound.trim() !== "" && keyField.text === "")
            keyField.text = bound
        open()
    }
    function validatePorts() {
        const e = listState.portErrors(apiField.text, tcpField.text, autoDetect.checked)
        apiError = e.api
        tcpError = e.tcp
    }
    function confirm() {
        const name = nameField.text.trim()
        const keyText = keyField.text.trim()
        if (editing) {
            if (keyText !== "" && !keyField.valid)
                return
            const entry = Object.assign({}, original)
            entry.displayName = name !== "" ? name : original.address
            entry.autoDetectTcpPort = autoDetect.checked
            entry.useHttps = https.checked
            entry.tryWss = wss.checked
            close()
            submitted(entry, keyText)
            return
        }
        const address = addressField.text.trim()
        const api = apiField.text.trim()
        const tcp = autoDetect.checked ? "" : tcpField.text.trim()
        const e = listState.portErrors(api, tcp, autoDetect.checked)
        if (e.api === listState.texts.invalidPort) {
            apiError = e.api
            return
        }
        if (!autoDetect.checked && e.tcp === listState.texts.invalidPort) {
            tcpError = e.tcp
            return
        }
        if (!autoDetect.checked && api !== "" && tcp !== "" && api === tcp) {
            apiError = listState.texts.samePorts
            tcpError = apiError
            return
        }
        if (keyText !== "" && !keyField.valid)
            return
        if (name === "" && address === "")
            return
        close()
        submitted({ displayName: name !== "" ? name : address, address: address, apiPort: api, tcpPort: tcp,
                    useHttps: https.checked, tryWss: wss.checked, autoDetectTcpPort: autoDetect.checked }, keyText)
    }

    contentItem: Flickable {
        implicitHeight: form.implicitHeight
        contentHeight: form.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }
        ColumnLayout {
            id: form
            width: parent.width
            spacing: AppTheme.spaceS

            TextField {
                id: nameField
                objectName: "serverNameField"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: dialog.listState.texts.displayName
                    + (dialog.editing ? "" : " (" + dialog.listState.texts.displayNameHint + ")")
            }
            TextField {
                id: addressField
                objectName: "serverAddressField"
                Layout.fillWidth: true
                enabled: !dialog.editing
                Accessible.name: placeholderText
                placeholderText: dialog.listState.texts.address
                    + (dialog.editing ? "" : " (" + dialog.listState.texts.hintPrefix + dialog.listState.defaultHost + ")")
            }
            TextField {
                id: apiField
                objectName: "serverApiPortField"
                Layout.fillWidth: true
                enabled: !dialog.editing
                inputMethodHints: Qt.ImhDigitsOnly
                Accessible.name: placeholderText
                placeholderText: dialog.listState.texts.apiPort + (dialog.editing ? "" : " (" + dialog.listState.texts.hintPrefix + "8080)")
                onTextChanged: if (!dialog.editing) dialog.validatePorts()
            }
            Label {
                objectName: "apiPortError"
                visible: dialog.apiError !== ""
                text: dialog.apiError
                textFormat: Text.PlainText
                color: AppTheme.colors.error
                font.pixelSize: AppTheme.typeSmall
            }
            TextField {
                id: tcpField
                objectName: "serverTcpPortField"
                Layout.fillWidth: true
                enabled: !dialog.editing && !autoDetect.checked
                inputMethodHints: Qt.ImhDigitsOnly
                Accessible.name: placeholderText
                placeholderText: dialog.listState.texts.tcpPort + (dialog.editing ? "" : " (" + dialog.listState.texts.hintPrefix + "9090)")
                onTextChanged: if (!dialog.editing) dialog.validatePorts()
            }
            Label {
                objectName: "tcpPortError"
                visible: dialog.tcpError !== ""
                text: dialog.tcpError
                textFormat: Text.PlainText
                color: AppTheme.colors.error
                font.pixelSize: AppTheme.typeSmall
            }
            SwitchDelegate {
                id: autoDetect
                objectName: "autoDetectSwitch"
                Layout.fillWidth: true
                checked: true
                text: dialog.listState.texts.autoDetect + "\n" + dialog.listState.texts.autoDetectOn
                onToggled: if (!dialog.editing) dialog.validatePorts()
            }
            SwitchDelegate {
                id: https
                objectName: "httpsSwitch"
                Layout.fillWidth: true
                text: dialog.listState.texts.https + "\n" + dialog.listState.texts[checked ? "httpsOn" : "httpsOff"]
            }
            SwitchDelegate {
                id: wss
                objectName: "wssSwitch"
                Layout.fillWidth: true
                text: dialog.listState.texts.wss + "\n" + dialog.listState.texts[checked ? "wssOn" : "wssOff"]
            }
            RsaKeyPemField {
                id: keyField
                Layout.fillWidth: true
                listState: dialog.listState
            }
        }
    }

    footer: DialogButtonBox {
        AppButton {
            objectName: "serverDialogCancel"
            text: dialog.listState.texts.cancel
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        AppButton {
            objectName: "serverDialogConfirm"
            kind: "filled"
            text: dialog.listState.texts[dialog.editing ? "save" : "add"]
            // Handled by confirm(): invalid input keeps the dialog open.
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: dialog.confirm()
        }
    }
}
