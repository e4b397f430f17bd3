import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.views.markdown
import Pellmar.screens.settings

// The settings' update card: installed and latest version, what is new, and a check right now.
ColumnLayout {
    id: tile
    objectName: "updateCheckTile"
    property UpdateCheckTileState update: UpdateCheckTileState { }
    readonly property var texts: update.texts

    spacing: AppTheme.spaceS
    Component.onCompleted: update.load()

    Connections {
        target: tile.update
        function onFloatingMessage(text) { SnackbarService.show(text) }
    }

    RowLayout {
        Layout.fillWidth: true
        Label { text: tile.texts.currentVersion; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
        Label {
            objectName: "updateCurrentVersion"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: tile.update.currentVersionText
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
            elide: Text.ElideLeft
        }
    }
    Label {
        objectName: "updateNotConfigured"
        visible: !tile.update.configured
        Layout.fillWidth: true
        text: tile.texts.notConfigured
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.colors.onSurfaceVariant
    }
    RowLayout {
        visible: tile.update.configured
        Layout.fillWidth: true
        Label { text: tile.texts.latestVersion; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
        Label {
            objectName: "updateLatestVersion"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: tile.update.latestStatusText
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
            elide: Text.ElideLeft
        }
    }
    Label {
        objectName: "updateWhatsNew"
        visible: tile.update.notes !== ""
        text: tile.texts.whatsNew
        textFormat: Text.PlainText
        font.weight: Font.Bold
    }
    ProgressiveTextView {
        objectName: "updateNotesPreview"
        visible: tile.update.notes !== ""
        Layout.fillWidth: true
        text: tile.update.notes
        progressive: false
        maxHeight: 140
    }
    AppButton {
        objectName: "updateViewChangelog"
        visible: tile.update.notes !== ""
        kind: "text"
        text: tile.texts.viewChangelog
        onClicked: tile.update.showChangelog()
    }
    Rectangle {
        visible: tile.update.configured
        Layout.fillWidth: true
        implicitHeight: 1
        color: AppTheme.colors.outlineVariant
    }
    ItemDelegate {
        objectName: "updateCheckNow"
        visible: tile.update.configured
        Layout.fillWidth: true
        enabled: !tile.update.checking
        onClicked: tile.update.checkNow()
        contentItem: RowLayout {
            spacing: AppTheme.spaceM
            IconGlyph { text: MaterialIcons.update; color: AppTheme.colors.primary }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceXxs
                Label { text: tile.texts.checkTitle; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                Label {
                    Layout.fillWidth: true
                    text: tile.texts.checkSubtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.typeCaption
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            BusyIndicator {
                objectName: "updateChecking"
                visible: tile.update.checking
                running: visible
                implicitWidth: AppTheme.iconM
                implicitHeight: AppTheme.iconM
            }
            IconGlyph {
                visible: !tile.update.checking
                text: MaterialIcons.chevronRight
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }
}
