import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.markdown

// A server key shown whole: its SHA and its PEM, each selectable and each copied by its button;
// copying leaves the dialog open.
Dialog {
    id: dialog
    objectName: "rsaKeyDialog"
    property var texts: ({})
    property string pem
    property string fingerprint
    signal copyRequested(string value)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, (parent ? parent.width : 600) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 32)
    modal: true

    function show(title, pemText, sha) {
        dialog.title = title
        dialog.pem = pemText
        dialog.fingerprint = sha
        open()
    }

    contentItem: Flickable {
        implicitHeight: keyColumn.implicitHeight
        contentHeight: keyColumn.implicitHeight
        clip: true
        ColumnLayout {
            id: keyColumn
            width: parent.width
            spacing: AppTheme.spaceXs
            Label { text: dialog.texts.keySha ?? ""; textFormat: Text.PlainText; font.pixelSize: AppTheme.typeSmall; color: AppTheme.colors.onSurfaceVariant }
            MonospaceTextBlock { objectName: "rsaDialogSha"; Layout.fillWidth: true; text: dialog.fingerprint }
            Label {
                Layout.topMargin: AppTheme.spaceS
                text: dialog.texts.publicKey ?? ""
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeSmall
                color: AppTheme.colors.onSurfaceVariant
            }
            MonospaceTextBlock { objectName: "rsaDialogPem"; Layout.fillWidth: true; text: dialog.pem }
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "rsaDialogCopySha"
            flat: true
            text: dialog.texts.copySha ?? ""
            onClicked: dialog.copyRequested(dialog.fingerprint)
        }
        Button {
            objectName: "rsaDialogCopyPem"
            flat: true
            text: dialog.texts.copyPublic ?? ""
            onClicked: dialog.copyRequested(dialog.pem)
        }
        Button {
            objectName: "rsaDialogClose"
            highlighted: true
            text: dialog.texts.close ?? ""
            onClicked: dialog.close()
        }
    }
}
