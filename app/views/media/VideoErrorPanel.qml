import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// A playback error with its details, Retry and Copy.
Rectangle {
    id: panel
    objectName: "videoErrorPanel"
    property string errorText
    property real aspectRatio: 16 / 9
    property var texts: ({})
    signal retry()
    signal copy()

    color: "black"
    implicitWidth: 480
    implicitHeight: implicitWidth / aspectRatio

    Item {
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height * panel.aspectRatio)
        height: width / panel.aspectRatio
        Rectangle {
            anchors.fill: parent
            anchors.margins: AppTheme.spaceS
            radius: AppTheme.radiusL
            color: AppTheme.colors.surfaceContainer
            border.color: AppTheme.colors.error
            clip: true
            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width - 2 * AppTheme.spaceL
                spacing: AppTheme.spaceS
                IconGlyph {
                    Layout.alignment: Qt.AlignHCenter
                    text: MaterialIcons.errorOutline
                    size: AppTheme.iconXxl
                    color: AppTheme.colors.error
                }
                Label {
                    objectName: "videoErrorTitle"
                    Layout.alignment: Qt.AlignHCenter
                    text: panel.texts.videoError ?? ""
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSubtitle
                    font.bold: true
                    color: AppTheme.colors.error
                }
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: true
                    Layout.maximumWidth: 400
                    implicitHeight: details.implicitHeight + 2 * AppTheme.spaceS
                    radius: AppTheme.radiusS
                    color: "#CC000000"
                    ColumnLayout {
                        id: details
                        anchors.fill: parent
                        anchors.margins: AppTheme.spaceS
                        spacing: AppTheme.spaceXs
                        Label { text: panel.texts.details ?? ""; textFormat: Text.PlainText; color: "white"; font.pixelSize: AppTheme.typeSmall }
                        Label {
                            objectName: "videoErrorText"
                            Layout.fillWidth: true
                            text: panel.errorText
                            textFormat: Text.PlainText
                            color: "white"
                            font.family: "monospace"
                            font.pixelSize: 11
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: 10
                            elide: Text.ElideRight
                        }
                    }
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: AppTheme.spaceS
                    AppButton {
                        objectName: "videoRetryButton"
                        kind: "filled"
                        leadingIcon: MaterialIcons.refresh
                        text: panel.texts.retry ?? ""
                        onClicked: panel.retry()
                    }
                    AppButton {
                        objectName: "videoCopyButton"
                        kind: "text"
                        leadingIcon: MaterialIcons.contentCopy
                        text: panel.texts.copy ?? ""
                        onClicked: panel.copy()
                    }
                }
            }
        }
    }
}
