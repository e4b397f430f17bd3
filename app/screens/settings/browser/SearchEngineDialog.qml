import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.services.links
import Pellmar.views
import Pellmar.screens.settings

// Picks the built-in browser's search engine: one radio row per engine with a link to its
// privacy statement. Confirm ends it accepted with `selectedId`; Cancel rejects it.
Dialog {
    id: dialog
    objectName: "searchEngineDialog"
    required property BrowserSettingsActions actions
    property string selectedId: "bing"

    function openWith(current) {
        selectedId = current
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 32 : 420)
    modal: true
    title: actions.texts.searchEngineTitle
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.current.raisedSurface
    background: Rectangle { radius: AppTheme.dialogRadius; color: AppTheme.current.raisedSurface }
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: ColumnLayout {
        spacing: 0
        Repeater {
            model: dialog.actions.engines
            RowLayout {
                id: engineRow
                required property var modelData
                Layout.fillWidth: true
                spacing: AppTheme.spaceS
                RadioButton {
                    objectName: "searchEngineOption_" + engineRow.modelData.id
                    Layout.fillWidth: true
                    text: engineRow.modelData.name
                    checked: dialog.selectedId === engineRow.modelData.id
                    onClicked: dialog.selectedId = engineRow.modelData.id
                }
                ToolButton {
                    objectName: "searchEnginePrivacy_" + engineRow.modelData.id
                    ToolTip.visible: hovered
                    ToolTip.text: dialog.actions.texts.privacyPolicy
                    Accessible.name: dialog.actions.texts.privacyPolicy
                    contentItem: IconGlyph { text: MaterialIcons.openInNew; size: AppTheme.iconXs }
                    onClicked: LinkOpener.openLink(dialog, engineRow.modelData.privacyUrl)
                }
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        AppButton {
            objectName: "searchEngineCancel"
            kind: "text"
            text: dialog.actions.texts.cancel
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        AppButton {
            objectName: "searchEngineConfirm"
            text: dialog.actions.texts.confirm
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
