import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The selection's count with "Copy", "Merge forward" and "Forward to this chat"; nothing while
// no selection is made.
Rectangle {
    id: bar
    objectName: "selectionActionBar"
    property bool shown: false
    property string countText: ""
    property var texts: ({})
    signal copyRequested()
    signal mergeForwardRequested()
    signal forwardHereRequested()
    visible: shown
    implicitHeight: visible ? row.implicitHeight + 2 * AppTheme.spaceS : 0
    color: AppTheme.colors.surfaceContainerHigh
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
            elide: Text.ElideRight
            color: AppTheme.colors.onSurface
        }
        AppButton { objectName: "selectionCopy"; kind: "text"; text: bar.texts.copy || ""; onClicked: bar.copyRequested() }
        AppButton { objectName: "selectionMergeForward"; kind: "text"; text: bar.texts.mergeForward || ""; onClicked: bar.mergeForwardRequested() }
        AppButton { objectName: "selectionForwardHere"; kind: "text"; text: bar.texts.forwardHere || ""; onClicked: bar.forwardHereRequested() }
    }
}
