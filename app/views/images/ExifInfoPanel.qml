import QtQuick
import Pellmar.shell.theme
import Pellmar.views

// The opened picture's EXIF fields as icon-and-value chips, wrapped to the right edge.
Item {
    id: panel
    objectName: "exifInfoPanel"
    property var exif: ({})
    readonly property var rows: ExifFormat.rows(exif || {})

    implicitHeight: rows.length > 0 ? flow.implicitHeight + AppTheme.spaceL : 0
    enabled: false // takes no clicks

    function iconFor(field) {
        switch (field) {
        case "DateTime": return MaterialIcons.schedule
        case "Model": return MaterialIcons.photoCamera
        case "ISOSpeedRatings": return MaterialIcons.iso
        case "FNumber": return MaterialIcons.camera
        case "ExposureTime": return MaterialIcons.shutterSpeed
        default: return MaterialIcons.centerFocusStrong
        }
    }

    Flow {
        id: flow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        layoutDirection: Qt.RightToLeft
        visible: panel.rows.length > 0
        Repeater {
            model: panel.rows
            delegate: Item {
                objectName: "exifRow_" + modelData.field
                required property var modelData
                implicitWidth: chip.implicitWidth + 2 * AppTheme.spaceS
                implicitHeight: chip.implicitHeight
                Row {
                    id: chip
                    x: AppTheme.spaceS
                    spacing: 6
                    IconGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.iconFor(modelData.field)
                        size: 16
                        color: "#B3FFFFFF"
                        style: Text.Raised
                        styleColor: "#8A000000"
                    }
                    Text {
                        objectName: "exifValue_" + modelData.field
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                        textFormat: Text.PlainText
                        color: "white"
                        style: Text.Raised
                        styleColor: "#8A000000"
                        font.pixelSize: AppTheme.typeSmall
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        width: Math.min(implicitWidth, panel.width - 16 - 6 - 2 * AppTheme.spaceS)
                    }
                }
            }
        }
    }
}
