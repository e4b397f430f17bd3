import QtQuick
import Pellmar.shell.theme

// Its content's text 1.2 times the current scale: the children size their text by `scale`
// (font.pixelSize: AppTheme.typeBody * boost.textScale).
Item {
    id: boost
    objectName: "textScaleBoost"
    default property alias content: holder.data
    property real baseScale: 1.0
    readonly property real textScale: baseScale * 1.2
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    Item { id: holder; anchors.fill: parent }
}
