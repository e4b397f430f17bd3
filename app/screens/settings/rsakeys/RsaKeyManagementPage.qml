import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.markdown
import Pellmar.shell
import Pellmar.screens.settings

// The pinned server keys, over the whole window: the current server with the SHA of its saved
// key, its live key viewed or saved, and every saved key. Its state lives while the page is open.
Popup {
    id: side
    objectName: "rsaKeyManagementPage"

    parent: Overlay.overlay
    x: 0
    // Below the window's own title bar, which stays usable: the page is not modal, it covers the rest.
    y: AppTheme.titleBarHeight
    width: parent ? parent.width : 400
    height: parent ? parent.height - AppTheme.titleBarHeight : 600
    padding: 0
    modal: false
    focus: true
    dim: false
    // Escape closes the page through a shortcut, ahead of every key handler: while an alert shows
    // above the page, Escape is the alert's.
    closePolicy: Alerts.openCount > 0 ? Popup.NoAutoClose : Popup.CloseOnEscape
    enter: null
    exit: null
    background: null

    contentItem: ThemeScope {
        Loader {
            anchors.fill: parent
            active: side.visible
            sourceComponent: Page {
                id: body
                readonly property RsaKeyManagementState keys: RsaKeyManagementState {
                    onKeyDialogRequested: (title, pem, fingerprint) => keyDialog.show(title, pem, fingerprint)
                }
                readonly property var t: keys.texts
                background: Rectangle { color: AppTheme.current.pageBackground }
                header: ToolBar {
                    height: AppTheme.appBarHeight
                    background: Rectangle { color: AppTheme.colors.surface }
                    RowLayout {
                        anchors.fill: parent
                        spacing: AppTheme.spaceS
                        ToolButton {
                            objectName: "rsaKeysBack"
                            font.family: MaterialIcons.family
                            font.pixelSize: AppTheme.iconM
                            text: MaterialIcons.arrowBack
                            ToolTip.visible: hovered
                            Accessible.name: ToolTip.text
                            ToolTip.text: body.t.back
                            onClicked: side.close()
                        }
                        Label {
                            Layout.fillWidth: true
                            text: body.t.title
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.typeTitle
                            font.weight: Font.DemiBold
                            color: AppTheme.colors.onSurface
                        }
                    }
                }

                BusyIndicator {
                    objectName: "rsaKeysLoading"
                    anchors.centerIn: parent
                    visible: body.keys.loading
                    running: visible
                }

                Flickable {
                    anchors.fill: parent
                    visible: !body.keys.loading
                    contentHeight: column.implicitHeight + 2 * AppTheme.spaceL
                    clip: true
                    ColumnLayout {
                        id: column
                        x: Math.max(AppTheme.spaceL, (parent.width - width) / 2)
                        y: AppTheme.spaceL
                        width: Math.min(640, body.width - 2 * AppTheme.spaceL)
                        spacing: AppTheme.spaceM

                        Label {
                            text: body.t.title
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.typeHeadlineSmall
                            font.weight: Font.DemiBold
                            color: AppTheme.colors.onSurface
                        }
                        Label {
                            Layout.fillWidth: true
                            text: body.t.description
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.colors.onSurfaceVariant
                        }
                        Label {
                            Layout.topMargin: AppTheme.spaceS
                            text: body.t.currentServer
                            textFormat: Text.PlainText
                            font.weight: Font.DemiBold
                            color: AppTheme.colors.primary
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: current.implicitHeight + 2 * AppTheme.spaceL
                            radius: AppTheme.cardRadius
                            color: AppTheme.current.cardColor
                            ColumnLayout {
                                id: current
                                x: AppTheme.spaceL
                                y: AppTheme.spaceL
                                width: parent.width - 2 * AppTheme.spaceL
                                spacing: AppTheme.spaceS
                                RowLayout {
                                    spacing: AppTheme.spaceS
                                    IconGlyph { text: MaterialIcons.dns; color: AppTheme.colors.primary }
                                    Label { text: body.t.currentServer; textFormat: Text.PlainText; font.bold: true; color: AppTheme.colors.onSurface }
                                }
                                Label {
                                    objectName: "rsaCurrentAuthority"
                                    Layout.fillWidth: true
                                    text: body.keys.currentAuthority !== "" ? body.keys.currentAuthority : body.t.unknownServer
                                    textFormat: Text.PlainText
                                    font: MarkdownStyle.monospaceFont(13)
                                    wrapMode: Text.WrapAnywhere
                                    color: AppTheme.colors.onSurface
                                }
                                Label {
                                    visible: body.keys.currentSavedFingerprint !== ""
                                    text: body.t.savedKeySha
                                    textFormat: Text.PlainText
                                    font.pixelSize: AppTheme.typeSmall
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                                MonospaceTextBlock {
                                    objectName: "rsaCurrentSavedSha"
                                    Layout.fillWidth: true
                                    visible: body.keys.currentSavedFingerprint !== ""
                                    text: body.keys.currentSavedFingerprint
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: AppTheme.spaceS
                                    Repeater {
                                        model: [
                                            { name: "rsaViewCurrent", label: body.t.viewCurrent, icon: MaterialIcons.visibility },
                                            { name: "rsaSaveCurrent", label: body.t.saveCurrent, icon: MaterialIcons.lock }
                                        ]
                                        delegate: Button {
                                            id: currentButton
                                            required property var modelData
                                            required property int index
                                            objectName: modelData.name
                                            Layout.fillWidth: true
                                            Layout.preferredWidth: 1
                                            enabled: !body.keys.busy
                                            onClicked: index === 0 ? body.keys.viewCurrentKeySha() : body.keys.saveCurrentKey()
                                            contentItem: RowLayout {
                                                spacing: AppTheme.spaceS
                                                Item { Layout.fillWidth: true }
                                                IconGlyph {
                                                    visible: !body.keys.busy
                                                    text: currentButton.modelData.icon
                                                    size: AppTheme.iconXxs
                                                    color: AppTheme.colors.primary
                                                }
                                                BusyIndicator {
                                                    visible: body.keys.busy
                                                    running: visible
                                                    implicitWidth: 18
                                                    implicitHeight: 18
                                                    padding: 0
                                                }
                                                Label {
                                                    text: currentButton.modelData.label
                                                    textFormat: Text.PlainText
                                                    elide: Text.ElideRight
                                                    color: AppTheme.colors.primary
                                                }
                                                Item { Layout.fillWidth: true }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                        Label {
                            Layout.topMargin: AppTheme.spaceS
                            text: body.t.savedKeys
                            textFormat: Text.PlainText
                            font.weight: Font.DemiBold
                            color: AppTheme.colors.primary
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: savedColumn.implicitHeight + 2 * AppTheme.spaceS
                            radius: AppTheme.cardRadius
                            color: AppTheme.current.cardColor
                            Column {
                                id: savedColumn
                                x: AppTheme.spaceL
                                y: AppTheme.spaceS
                                width: parent.width - 2 * AppTheme.spaceL
                                Label {
                                    objectName: "rsaNoKeys"
                                    visible: savedRows.count === 0
                                    topPadding: AppTheme.spaceM
                                    bottomPadding: AppTheme.spaceM
                                    text: body.t.noKeys
                                    textFormat: Text.PlainText
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                                Repeater {
                                    id: savedRows
                                    model: body.keys.keys
                                    delegate: Column {
                                        id: keyRow
                                        required property int index
                                        required property string authority
                                        required property string fingerprint
                                        objectName: "rsaKeyRow_" + authority
                                        width: savedColumn.width
                                        Rectangle {
                                            visible: keyRow.index > 0
                                            width: parent.width
                                            height: 1
                                            color: AppTheme.colors.outlineVariant
                                        }
                                        RowLayout {
                                            width: parent.width
                                            spacing: AppTheme.spaceM
                                            IconGlyph {
                                                Layout.alignment: Qt.AlignTop
                                                Layout.topMargin: AppTheme.spaceM
                                                text: MaterialIcons.lock
                                                color: AppTheme.colors.onSurfaceVariant
                                            }
                                            ColumnLayout {
                                                Layout.fillWidth: true
                                                Layout.topMargin: AppTheme.spaceM
                                                Layout.bottomMargin: AppTheme.spaceM
                                                spacing: AppTheme.spaceXs
                                                Label {
                                                    objectName: "rsaKeyAuthority"
                                                    Layout.fillWidth: true
                                                    text: keyRow.authority
                                                    textFormat: Text.PlainText
                                                    font: MarkdownStyle.monospaceFont(13)
                                                    wrapMode: Text.WrapAnywhere
                                                    color: AppTheme.colors.onSurface
                                                }
                                                MonospaceTextBlock {
                                                    objectName: "rsaKeySha"
                                                    Layout.fillWidth: true
                                                    text: keyRow.fingerprint
                                                }
                                            }
                                            ToolButton {
                                                objectName: "rsaKeyView"
                                                contentItem: IconGlyph { text: MaterialIcons.visibility; color: AppTheme.colors.onSurfaceVariant }
                                                ToolTip.visible: hovered
                                                Accessible.name: ToolTip.text
                                                ToolTip.text: body.t.viewPublic
                                                onClicked: body.keys.viewSavedKey(keyRow.authority)
                                            }
                                            ToolButton {
                                                objectName: "rsaKeyCopy"
                                                contentItem: IconGlyph { text: MaterialIcons.contentCopy; color: AppTheme.colors.onSurfaceVariant }
                                                ToolTip.visible: hovered
                                                Accessible.name: ToolTip.text
                                                ToolTip.text: body.t.copySha
                                                onClicked: body.keys.copyText(keyRow.fingerprint)
                                            }
                                            ToolButton {
                                                objectName: "rsaKeyDelete"
                                                contentItem: IconGlyph { text: MaterialIcons.trash; color: AppTheme.colors.error }
                                                ToolTip.visible: hovered
                                                Accessible.name: ToolTip.text
                                                ToolTip.text: body.t.deleteKey
                                                onClicked: body.keys.confirmDeleteKey(keyRow.authority)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                RsaKeyDialog {
                    id: keyDialog
                    texts: body.t
                    onCopyRequested: value => body.keys.copyText(value)
                }
            }
        }
        // The page covers the window from the overlay: its questions open above it.
        Loader {
            anchors.fill: parent
            active: side.visible
            sourceComponent: AlertLayer { }
        }
    }
}
