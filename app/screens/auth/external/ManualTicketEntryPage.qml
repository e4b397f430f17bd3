import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.auth

// The dialog in which the user pastes the one-time ticket the platform's page shows; with an
// open action it can also open that page in the system browser. `finished(text)` gives the
// trimmed ticket, or an empty text when the dialog was closed without one.
Dialog {
    id: dialog
    objectName: "manualTicketDialog"
    required property var texts
    /// What opens the authorization page: an object whose openAuthorizationPage() answers whether
    /// the page was opened. Null: no such action.
    property var openAction: null
    property bool opening: false
    property bool openFailed: false
    signal finished(string ticket)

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
    width: Math.min(520, parent ? parent.width - 80 : 520)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: texts.manualTitle

    QtObject {
        id: priv
        property string result: ""
    }

    function confirm() {
        const text = field.text.trim()
        if (text === "")
            return
        priv.result = text
        close()
    }
    function pasteFromClipboard() {
        let text = ""
        try {
            text = WebSheetSupport.clipboardText()
        } catch (e) {
            text = ""
        }
        if (!dialog.visible)
            return
        if (text !== "")
            field.text = text
        else
            pageMessage.show(dialog.texts.manualNoTicket)
    }
    function openAuthorizationPage() {
        if (!openAction)
            return
        opening = true
        let opened = false
        try {
            opened = openAction.openAuthorizationPage()
        } catch (e) {
            opened = false
        }
        if (!dialog.visible)
            return
        opening = false
        openFailed = !opened
    }

    onAboutToShow: {
        priv.result = ""
        field.text = ""
        openFailed = false
        opening = false
    }
    onOpened: field.forceActiveFocus()
    onClosed: finished(priv.result)

    contentItem: Flickable {
        implicitHeight: Math.min(column.implicitHeight, 420)
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0
            Label {
                objectName: "manualTicketNote"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: dialog.openAction ? dialog.texts.manualNoteOpen : dialog.texts.manualNote
                textFormat: Text.PlainText
            }
            Button {
                objectName: "openAuthorizationPageButton"
                visible: dialog.openAction !== null
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spaceM
                enabled: !dialog.opening
                flat: false
                highlighted: false
                icon.width: AppTheme.iconXxs
                text: MaterialIcons.openInNew + "  " + dialog.texts.manualOpen
                font.capitalization: Font.MixedCase
                onClicked: dialog.openAuthorizationPage()
            }
            Label {
                objectName: "openFailedText"
                visible: dialog.openAction !== null && dialog.openFailed
                Layout.fillWidth: true
                Layout.topMargin: 6
                wrapMode: Text.Wrap
                text: dialog.texts.manualOpenFailed
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeSmall
                color: AppTheme.colors.error
            }
            Item { visible: dialog.openAction !== null; implicitHeight: AppTheme.spaceL }
            TextArea {
                id: field
                objectName: "manualTicketField"
                Layout.fillWidth: true
                Layout.topMargin: dialog.openAction !== null ? 0 : AppTheme.spaceM
                Accessible.name: placeholderText
                placeholderText: dialog.texts.manualField
                wrapMode: TextEdit.WrapAnywhere
                Layout.minimumHeight: 2 * font.pixelSize * 1.6
                Layout.maximumHeight: 6 * font.pixelSize * 1.6
                Keys.onReturnPressed: function(event) { dialog.confirm() }
            }
            Button {
                objectName: "pasteTicketButton"
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spaceM
                flat: true
                font.capitalization: Font.MixedCase
                text: MaterialIcons.contentPaste + "  " + dialog.texts.manualPaste
                onClicked: dialog.pasteFromClipboard()
            }
            Label {
                id: pageMessage
                objectName: "manualTicketMessage"
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spaceS
                visible: text !== ""
                wrapMode: Text.Wrap
                color: AppTheme.colors.onSurfaceVariant
                function show(message) {
                    text = message
                    hideTimer.restart()
                }
                Timer {
                    id: hideTimer
                    interval: 4000
                    onTriggered: pageMessage.text = ""
                }
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        AppButton {
            objectName: "manualTicketCancel"
            kind: "text"
            text: dialog.texts.manualCancel
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "manualTicketContinue"
            kind: "filled"
            enabled: field.text.trim() !== ""
            text: dialog.texts.manualContinue
            onClicked: dialog.confirm()
        }
    }
}
