import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.settings

// The connectivity self-check, over the whole window. Its state lives only while the page is
// open: closing it ends a run under way.
Popup {
    id: side
    objectName: "connectivityCheckPage"

    parent: Overlay.overlay
    x: 0
    // Below the window's own title bar, which stays usable: the page is not modal, it covers the rest.
    y: AppTheme.titleBarHeight
    width: parent ? parent.width : 400
    height: parent ? parent.height - AppTheme.titleBarHeight : 600
    padding: 0
    modal: false
    dim: false
    // Focused, or Escape never reaches it.
    focus: true
    closePolicy: Popup.CloseOnEscape
    enter: null
    exit: null
    background: null

    contentItem: ThemeScope {
        Loader {
            id: loader
            anchors.fill: parent
            active: side.visible
            sourceComponent: Page {
                id: body
                readonly property ConnectivityCheckState check: ConnectivityCheckState { }
                background: Rectangle { color: AppTheme.current.pageBackground }
                header: ToolBar {
                    height: AppTheme.appBarHeight
                    background: Rectangle { color: AppTheme.colors.surface }
                    RowLayout {
                        anchors.fill: parent
                        spacing: AppTheme.spaceS
                        ToolButton {
                            objectName: "connectivityBack"
                            font.family: MaterialIcons.family
                            font.pixelSize: AppTheme.iconM
                            text: MaterialIcons.arrowBack
                            ToolTip.visible: hovered
                            Accessible.name: ToolTip.text
                            ToolTip.text: body.check.texts.back
                            onClicked: side.close()
                        }
                        Label {
                            Layout.fillWidth: true
                            text: body.check.texts.title
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.typeTitle
                            font.weight: Font.DemiBold
                            color: AppTheme.colors.onSurface
                        }
                    }
                }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: AppTheme.spaceL
                    spacing: AppTheme.spaceL
                    Button {
                        objectName: "connectivityRun"
                        Layout.fillWidth: true
                        highlighted: true
                        enabled: !body.check.running
                        onClicked: body.check.run()
                        contentItem: RowLayout {
                            spacing: AppTheme.spaceS
                            Item { Layout.fillWidth: true }
                            IconGlyph {
                                visible: !body.check.running
                                text: MaterialIcons.playArrow
                                size: AppTheme.iconXxs
                                color: AppTheme.colors.onPrimary
                            }
                            BusyIndicator {
                                objectName: "connectivityRunning"
                                visible: body.check.running
                                running: visible
                                implicitWidth: 18
                                implicitHeight: 18
                                padding: 0
                            }
                            Label { text: body.check.texts.title; textFormat: Text.PlainText; color: AppTheme.colors.onPrimary }
                            Item { Layout.fillWidth: true }
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Label {
                            objectName: "connectivityHint"
                            anchors.centerIn: parent
                            visible: results.count === 0
                            text: body.check.texts.hint
                            textFormat: Text.PlainText
                            color: AppTheme.colors.onSurfaceVariant
                        }
                        ListView {
                            id: results
                            objectName: "connectivityResults"
                            anchors.fill: parent
                            clip: true
                            model: body.check.results
                            delegate: ItemDelegate {
                                id: result
                                required property int index
                                required property string target
                                required property bool reachable
                                required property string detail
                                objectName: "connectivityResult_" + index
                                width: ListView.view.width
                                contentItem: RowLayout {
                                    spacing: AppTheme.spaceM
                                    IconGlyph {
                                        text: result.reachable ? MaterialIcons.checkCircle : MaterialIcons.error
                                        size: AppTheme.iconS
                                        color: result.reachable ? "#2e7d32" : AppTheme.colors.error
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: AppTheme.spaceXxs
                                        Label {
                                            Layout.fillWidth: true
                                            text: result.target
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                        }
                                        Label {
                                            objectName: "connectivityResultDetail"
                                            text: result.detail
                                            textFormat: Text.PlainText
                                            font.pixelSize: AppTheme.typeCaption
                                            color: result.reachable ? AppTheme.colors.onSurfaceVariant : AppTheme.colors.error
                                        }
                                    }
                                }
                                Rectangle {
                                    anchors.bottom: parent.bottom
                                    width: parent.width
                                    height: 1
                                    visible: result.index < results.count - 1
                                    color: AppTheme.colors.outlineVariant
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
