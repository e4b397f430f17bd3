import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file

// What a message replies to or forwards, above its body: the title, two lines of the original
// and, for a quoted file, its compact card. A tap brings the original into view when it is there.
ItemDelegate {
    id: header
    objectName: "quoteHeader"
    property var quote: ({})
    property color color
    signal jumpRequested(real mid)
    readonly property bool tappable: quote.mid !== null && quote.mid !== undefined

    padding: 0
    leftPadding: 6
    rightPadding: 6
    topPadding: AppTheme.spaceXs
    bottomPadding: AppTheme.spaceXs
    hoverEnabled: tappable
    enabled: true
    implicitWidth: Math.min(320, contentItem.implicitWidth + leftPadding + rightPadding)
    background: Rectangle {
        radius: AppTheme.radiusS
        color: Qt.alpha(AppTheme.colors.primaryContainer, 0.4)
        clip: true
    }
    contentItem: ColumnLayout {
        spacing: 2
        RowLayout {
            spacing: AppTheme.spaceXs
            Layout.maximumWidth: 320 - header.leftPadding - header.rightPadding
            IconGlyph {
                text: header.quote.forward ? MaterialIcons.forward : MaterialIcons.reply
                size: 14
                color: header.color
            }
            Label {
                objectName: "quoteTitle"
                Layout.fillWidth: true
                text: header.quote.title || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                font.weight: Font.Bold
                color: header.color
            }
        }
        Label {
            objectName: "quoteBody"
            Layout.maximumWidth: 320 - header.leftPadding - header.rightPadding
            text: header.quote.body || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: AppTheme.typeSmall
            color: header.color
        }
        Loader {
            Layout.topMargin: AppTheme.spaceXs
            Layout.minimumWidth: 120
            Layout.maximumWidth: 180
            Layout.maximumHeight: 96
            active: !!header.quote.fileHash
            visible: active
            sourceComponent: FileMessageCard {
                objectName: "quoteFileCard"
                attachment: ({ hash: header.quote.fileHash, file_name: header.quote.fileName })
                inlinePreview: true
                compact: true
            }
        }
    }
    onClicked: if (tappable) jumpRequested(quote.mid)
}
