import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One pinned message of the group at a time, with its place among the pins; the card leads to
// the message, the list button to all pins.
ItemDelegate {
    id: bar
    objectName: "pinnedBar"
    // What ChatDetailState.pinnedBar holds.
    property var pin: ({})
    property var texts: ({})
    signal viewAllRequested()
    padding: AppTheme.spaceS
    leftPadding: AppTheme.spaceM
    rightPadding: AppTheme.spaceXs

    background: Rectangle { color: AppTheme.current.cardColor }

    contentItem: RowLayout {
        spacing: AppTheme.spaceS
        Rectangle {
            Layout.preferredWidth: 3
            Layout.preferredHeight: 38
            radius: AppTheme.radiusXs
            color: AppTheme.colors.primary
        }
        Item {
            id: previewHolder
            Layout.fillWidth: true
            implicitHeight: preview.implicitHeight
            // The preview cross-fades when the shown pin changes, not when it is rebuilt.
            property var shownMid: bar.pin.mid
            onShownMidChanged: {
                fadeIn.stop()
                preview.opacity = AppTheme.animationsEnabled ? 0 : 1
                if (AppTheme.animationsEnabled)
                    fadeIn.start()
            }
            NumberAnimation {
                id: fadeIn
                target: preview
                property: "opacity"
                to: 1
                duration: AppTheme.animationsEnabled ? 200 : 0
            }
            ColumnLayout {
                id: preview
                width: parent.width
                spacing: AppTheme.spaceXxs
                RowLayout {
                    spacing: 3
                    IconGlyph { text: MaterialIcons.pushPin; size: 11; color: AppTheme.colors.primary }
                    Label {
                        objectName: "pinnedBarHeader"
                        text: bar.texts.pinned
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        font.pixelSize: AppTheme.typeCaption
                        color: AppTheme.colors.primary
                    }
                    Label {
                        objectName: "pinnedBarPosition"
                        visible: text !== ""
                        text: bar.pin.position || ""
                        textFormat: Text.PlainText
                        font.pixelSize: AppTheme.typeCaption
                        color: AppTheme.colors.onSurfaceVariant
                        opacity: 0.6
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spaceXxs
                    Label {
                        objectName: "pinnedBarLoading"
                        visible: !bar.pin.loaded
                        text: "..."
                        opacity: 0.4
                    }
                    Label {
                        objectName: "pinnedBarSender"
                        visible: !!bar.pin.loaded && (bar.pin.sender || "") !== ""
                        text: (bar.pin.sender || "") + ": "
                        textFormat: Text.PlainText
                        font.weight: Font.Medium
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    IconGlyph {
                        visible: !!bar.pin.loaded && !!bar.pin.attachment
                        text: MaterialIcons.attachFile
                        size: 12
                        opacity: 0.6
                    }
                    Label {
                        objectName: "pinnedBarText"
                        Layout.fillWidth: true
                        visible: !!bar.pin.loaded
                        text: bar.pin.attachment ? bar.pin.attachmentName : (bar.pin.text || "")
                        textFormat: Text.PlainText
                        opacity: bar.pin.attachment ? 0.6 : 1
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                    }
                }
            }
        }
        ToolButton {
            objectName: "pinnedBarViewAll"
            visible: (bar.pin.count || 0) > 1
            implicitWidth: Math.max(36, implicitContentWidth + leftPadding + rightPadding)
            implicitHeight: Math.max(36, implicitContentHeight + topPadding + bottomPadding)
            contentItem: IconGlyph { text: MaterialIcons.viewList; size: AppTheme.iconXxs; color: AppTheme.colors.onSurfaceVariant }
            ToolTip.visible: hovered
            ToolTip.text: bar.texts.viewAll
            Accessible.name: bar.texts.viewAll
            onClicked: bar.viewAllRequested()
        }
        Item { Layout.preferredWidth: AppTheme.spaceXs }
    }
}
