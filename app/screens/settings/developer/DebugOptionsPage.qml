import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.settings

// The developer tools, over the whole window. The tool pages are pushed on the page's own stack
// and lead back here; the stack and every tool's state live only while the page is open.
Popup {
    id: side
    objectName: "debugOptionsPage"

    parent: Overlay.overlay
    x: 0
    // Below the window's own title bar, which stays usable: the page is not modal, it covers the rest.
    y: AppTheme.titleBarHeight
    width: parent ? parent.width : 400
    height: parent ? parent.height - AppTheme.titleBarHeight : 600
    padding: 0
    modal: false
    dim: false
    focus: true
    // Escape closes the page through a shortcut, ahead of every key handler: while an alert shows
    // above the page, Escape is the alert's.
    closePolicy: Alerts.openCount > 0 ? Popup.NoAutoClose : Popup.CloseOnEscape
    enter: null
    exit: null
    background: null

    // The open page's stack; it names itself once made.
    property StackView stack: null

    contentItem: ThemeScope {
        Loader {
            id: loader
            anchors.fill: parent
            active: side.visible
            sourceComponent: SnackbarHost {
                StackView {
                    id: pages
                    objectName: "debugStack"
                    anchors.fill: parent
                    initialItem: optionsList
                    Component.onCompleted: side.stack = pages
                    Component.onDestruction: if (side.stack === pages) side.stack = null
                }
            }
        }
        // The page covers the window from the overlay: its dialogs open above it.
        Loader {
            anchors.fill: parent
            active: side.visible
            sourceComponent: AlertLayer { }
        }
    }

    Component {
        id: optionsList
        Page {
            id: body
            readonly property DebugOptionsState debug: DebugOptionsState { }
            readonly property var t: debug.texts
            background: Rectangle { color: AppTheme.current.pageBackground }
            header: DebugPageHeader { title: body.t.title; backLabel: body.t.back; onBack: side.close() }

            ListView {
                objectName: "debugOptionsList"
                anchors.fill: parent
                topMargin: AppTheme.spaceS
                clip: true
                model: [
                    { key: "logs", icon: MaterialIcons.description, title: body.t.logsTitle, subtitle: body.t.logsSubtitle, chevron: true, error: false },
                    { key: "notify", icon: MaterialIcons.notifications, title: body.t.notifyTitle, subtitle: body.t.notifySubtitle, chevron: true, error: false },
                    { key: "markdown", icon: MaterialIcons.edit, title: body.t.markdownTitle, subtitle: body.t.markdownSubtitle, chevron: true, error: false },
                    { key: "api", icon: MaterialIcons.dns, title: body.t.apiTitle, subtitle: body.t.apiSubtitle, chevron: true, error: false },
                    { key: "infoDialog", icon: MaterialIcons.info, title: body.t.infoDialogTitle, subtitle: body.t.infoDialogSubtitle, chevron: true, error: false },
                    { key: "errorDialog", icon: MaterialIcons.error, title: body.t.errorDialogTitle, subtitle: body.t.errorDialogSubtitle, chevron: true, error: true },
                    { key: "clear", icon: MaterialIcons.trash, title: body.t.clearTitle, subtitle: body.t.clearSubtitle, chevron: false, error: true },
                    { key: "forceUpdate", icon: MaterialIcons.update, title: body.t.forceUpdateTitle, subtitle: body.t.forceUpdateSubtitle, chevron: false, error: false }
                ]
                delegate: ItemDelegate {
                    id: entry
                    required property var modelData
                    objectName: "debugEntry_" + modelData.key
                    width: ListView.view.width
                    Accessible.name: modelData.title
                    onClicked: {
                        switch (modelData.key) {
                        case "logs": side.stack.push(logsPage); break
                        case "notify": side.stack.push(notifyPage); break
                        case "markdown": side.stack.push(markdownPage); break
                        case "api": side.stack.push(apiPage); break
                        case "infoDialog": body.debug.showServerProfileUpdatedDialog(); break
                        case "errorDialog": body.debug.showSyncFailedDialog(); break
                        case "clear": body.debug.confirmClearMessageDatabase(); break
                        case "forceUpdate": body.debug.forceUpdateFlow(); break
                        }
                    }
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceM
                        IconGlyph {
                            text: entry.modelData.icon
                            size: AppTheme.iconS
                            color: entry.modelData.error ? AppTheme.colors.error : AppTheme.colors.primary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceXxs
                            Label { Layout.fillWidth: true; text: entry.modelData.title; textFormat: Text.PlainText; elide: Text.ElideRight; color: AppTheme.colors.onSurface }
                            Label {
                                Layout.fillWidth: true
                                text: entry.modelData.subtitle
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: AppTheme.typeCaption
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                        IconGlyph {
                            visible: entry.modelData.chevron
                            text: MaterialIcons.chevronRight
                            size: AppTheme.iconXs
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: AppTheme.colors.outlineVariant
                    }
                }
            }
        }
    }

    Component { id: logsPage; DebugLogsPage { onBack: side.stack.pop() } }
    Component { id: notifyPage; NotificationTestPage { onBack: side.stack.pop() } }
    Component { id: markdownPage; MarkdownTestPage { onBack: side.stack.pop() } }
    Component { id: apiPage; ApiTestPage { onBack: side.stack.pop() } }
}
