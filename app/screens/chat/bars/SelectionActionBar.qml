import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// While selecting: how many messages are chosen, with "Copy", "Merge forward" and "Forward to
// this chat"; icons only (with their labels as tooltips) below 400 px. Nothing chosen, the
// buttons are off; not selecting, the bar takes no room.
Rectangle {
    id: bar
    objectName: "selectionActionBar"
    property bool shown: false
    property int selectedCount: 0
    property string countText: ""
    property var texts: ({})
    readonly property bool compact: width < 400
    readonly property bool enabledButtons: selectedCount > 0
    signal copyRequested()
    signal mergeForwardRequested()
    signal forwardHereRequested()
    visible: shown
    implicitHeight: visible ? row.implicitHeight + 2 * AppTheme.spaceS : 0
    color: AppTheme.current.raisedSurface
    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: AppTheme.colors.outlineVariant
    }

    component SelectionActionButton: Button {
        id: button
        property string glyph: ""
        property bool primary: false
        property bool compactLayout: false
        objectName: ""
        implicitHeight: 40
        implicitWidth: compactLayout ? 40 : Math.max(40, implicitContentWidth + leftPadding + rightPadding)
        leftPadding: compactLayout ? 0 : AppTheme.spaceL
        rightPadding: compactLayout ? 0 : AppTheme.spaceL
        topInset: 0
        bottomInset: 0
        ToolTip.visible: hovered
        Accessible.name: ToolTip.text
        ToolTip.text: text
        readonly property color ink: !enabled ? Qt.alpha(AppTheme.colors.onSurface, 0.38)
                                              : (primary ? AppTheme.colors.onPrimary : AppTheme.colors.onSecondaryContainer)
        background: Rectangle {
            radius: 20
            color: !button.enabled ? AppTheme.colors.surfaceContainer
                                   : (button.primary ? AppTheme.colors.primary : AppTheme.colors.secondaryContainer)
        }
        contentItem: RowLayout {
            spacing: AppTheme.spaceS
            IconGlyph {
                Layout.alignment: Qt.AlignCenter
                text: button.glyph
                size: AppTheme.iconXxs
                color: button.ink
            }
            Label {
                visible: !button.compactLayout
                text: button.text
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeCaption
                font.weight: Font.DemiBold
                color: button.ink
            }
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: AppTheme.spaceL
        anchors.rightMargin: AppTheme.spaceS
        spacing: AppTheme.spaceS
        Label {
            objectName: "selectionCount"
            Layout.fillWidth: true
            text: bar.countText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.weight: Font.DemiBold
            color: bar.selectedCount > 0 ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
        }
        SelectionActionButton {
            objectName: "selectionCopy"
            compactLayout: bar.compact
            enabled: bar.enabledButtons
            glyph: MaterialIcons.contentCopy
            text: bar.texts.copy || ""
            onClicked: bar.copyRequested()
        }
        SelectionActionButton {
            objectName: "selectionMergeForward"
            compactLayout: bar.compact
            enabled: bar.enabledButtons
            glyph: MaterialIcons.forward
            text: bar.texts.mergeForward || ""
            onClicked: bar.mergeForwardRequested()
        }
        SelectionActionButton {
            objectName: "selectionForwardHere"
            compactLayout: bar.compact
            enabled: bar.enabledButtons
            primary: true
            glyph: MaterialIcons.send
            text: bar.texts.forwardHere || ""
            onClicked: bar.forwardHereRequested()
        }
    }
}
