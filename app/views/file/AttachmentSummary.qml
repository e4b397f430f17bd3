import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// The kinds of a collapsed panel: images, videos and other files, each left out at zero.
Row {
    id: summary
    objectName: "attachmentSummary"
    property int images: 0
    property int videos: 0
    property int others: 0
    spacing: 8

    component Item_: Row {
        property string glyph
        property int n
        visible: n >= 1
        spacing: 2
        IconGlyph { text: parent.glyph; size: 16; color: AppTheme.colors.onSurfaceVariant; anchors.verticalCenter: parent.verticalCenter }
        Label { text: String(parent.n); textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant; anchors.verticalCenter: parent.verticalCenter }
    }
    Item_ { objectName: "summaryImages"; glyph: MaterialIcons.image; n: summary.images }
    Item_ { objectName: "summaryVideos"; glyph: MaterialIcons.movie; n: summary.videos }
    Item_ { objectName: "summaryOthers"; glyph: MaterialIcons.insertDriveFile; n: summary.others }
}
