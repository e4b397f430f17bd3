import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme

// Icon, title, optional subtitle and action, centred; scrollable keeps it pullable in place of a list.
Item {
    id: view
    objectName: "emptyStateView"
    property string icon: MaterialIcons.inbox
    property string title
    property string subtitle
    property Item action
    property bool compact: false
    property bool scrollable: false

    implicitWidth: Math.min(420, column.implicitWidth + 64)
    implicitHeight: column.implicitHeight + (compact ? 32 : 48)

    onActionChanged: if (action) action.parent = actionHolder

    // The sizes of the items below, worked out here: when the view goes, its own bindings end before
    // its items are taken down, so no binding below runs again on an item already gone (the column
    // shrinks as its rows go).
    readonly property real fillWidth: flick.width
    readonly property real fillHeight: Math.max(flick.height, column.implicitHeight + (compact ? 32 : 48))
    readonly property real columnWidth: Math.min(420, fillWidth) - 64

    Flickable {
        id: flick
        anchors.fill: parent
        interactive: view.scrollable
        // Always scrolls (also when the content fits), so the area can still be pulled.
        contentHeight: view.scrollable ? Math.max(height + 1, view.fillHeight) : height
        boundsBehavior: view.scrollable ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds

        Item {
            id: content
            width: view.fillWidth
            height: view.fillHeight

            ColumnLayout {
                id: column
                anchors.centerIn: parent
                width: view.columnWidth
                spacing: 0

                IconGlyph {
                    objectName: "emptyStateIcon"
                    Layout.alignment: Qt.AlignHCenter
                    size: view.compact ? 28 : 44
                    text: view.icon
                    color: AppTheme.colors.outline
                }
                Item { implicitHeight: view.compact ? 8 : 16 }
                Label {
                    objectName: "emptyStateTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: view.title
                    textFormat: Text.PlainText
                    font.pixelSize: view.compact ? 14 : 16
                    font.weight: Font.DemiBold
                    color: AppTheme.colors.onSurface
                }
                Item { visible: subtitleLabel.visible; implicitHeight: 8 }
                Label {
                    id: subtitleLabel
                    objectName: "emptyStateSubtitle"
                    visible: view.subtitle !== ""
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: view.subtitle
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    color: AppTheme.colors.onSurfaceVariant
                }
                Item { visible: view.action !== null; implicitHeight: view.compact ? 12 : 20 }
                Item {
                    id: actionHolder
                    objectName: "emptyStateAction"
                    visible: view.action !== null
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: view.action ? view.action.implicitWidth : 0
                    implicitHeight: view.action ? view.action.implicitHeight : 0
                }
            }
        }
    }
}
