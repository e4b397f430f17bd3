import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme

// A display formula: centred, scrolling sideways when wider than the body. While it is being
// typeset, and when the renderer rejected it, its source shows (in red for a rejection).
Item {
    id: formula
    objectName: "markdownFormula"
    property var block: ({})
    readonly property bool drawn: (block.url || "") !== "" && !block.failed

    implicitWidth: (drawn ? block.width : source.implicitWidth) + 2 * AppTheme.spaceS
    implicitHeight: (drawn ? block.height : source.implicitHeight) + 2 * AppTheme.spaceL

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: AppTheme.spaceS
        anchors.rightMargin: AppTheme.spaceS
        anchors.topMargin: AppTheme.spaceL
        anchors.bottomMargin: AppTheme.spaceL
        contentWidth: Math.max(width, formula.drawn ? formula.block.width : source.implicitWidth)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Image {
            objectName: "markdownFormulaImage"
            visible: formula.drawn
            anchors.centerIn: parent
            width: formula.block.width || 0
            height: formula.block.height || 0
            source: formula.drawn ? formula.block.url : ""
            smooth: true
        }
        Label {
            id: source
            objectName: "markdownFormulaSource"
            visible: !formula.drawn
            anchors.centerIn: parent
            text: formula.block.source || ""
            textFormat: Text.PlainText
            color: formula.block.failed ? Qt.rgba(244 / 255, 67 / 255, 54 / 255, 1) : AppTheme.colors.onSurface
            font.pixelSize: AppTheme.typeBody
        }
    }
}
