import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.services.links

// The body of the "Confirm Navigation" alert: the warning with the whole link, the offer to trust
// the host (from the third warning for it on) and the way to the domain protection notes.
ColumnLayout {
    id: body
    objectName: "linkWarning"

    property int warningId: -1
    readonly property LinkWarningState warning: LinkOpener.warning(warningId)

    spacing: AppTheme.spaceS

    Label {
        objectName: "linkWarningMessage"
        Layout.fillWidth: true
        text: body.warning ? body.warning.message : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.colors.onSurfaceVariant
    }
    CheckBox {
        objectName: "linkWarningTrust"
        visible: body.warning !== null && body.warning.offerTrust
        Layout.fillWidth: true
        text: body.warning ? body.warning.texts.addTrusted : ""
        checked: body.warning !== null && body.warning.trustChecked
        onToggled: {
            if (body.warning)
                body.warning.trustChecked = checked
            checked = Qt.binding(() => body.warning !== null && body.warning.trustChecked)
        }
    }
    AppButton {
        objectName: "linkWarningAbout"
        kind: "text"
        leadingIcon: MaterialIcons.info
        text: body.warning ? body.warning.texts.aboutProtection : ""
        onClicked: {
            if (body.warning)
                body.warning.showProtectionInfo()
        }
    }
}
