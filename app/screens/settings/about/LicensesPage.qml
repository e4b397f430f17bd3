import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.settings

// Every package the app is built from with its licence, searchable; a card opens its details.
Page {
    id: page
    objectName: "licensesPage"
    property AppRouter router
    property var args: ({})
    property string location
    property LicensesState licenses: LicensesState { }
    readonly property var texts: licenses.texts

    background: Rectangle { color: AppTheme.current.pageBackground }

    header: ToolBar {
        height: AppTheme.appBarHeight
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            spacing: AppTheme.spaceS
            PageBackButton {
                objectName: "licensesBack"
                text: ""
                visible: page.router !== null
                onClicked: {
                    if (!page.router.pop())
                        page.router.go("/")
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: page.router ? 0 : AppTheme.spaceL
                text: page.texts.title
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeTitle
                font.weight: Font.DemiBold
                color: AppTheme.colors.onSurface
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: AppTheme.spaceL
        spacing: AppTheme.spaceM

        TextField {
            id: search
            objectName: "licensesSearch"
            Layout.fillWidth: true
            Accessible.name: placeholderText
            placeholderText: page.texts.searchHint
            leftPadding: AppTheme.space4xl
            rightPadding: AppTheme.space4xl
            onTextChanged: page.licenses.query = text
            IconGlyph {
                anchors.left: parent.left
                anchors.leftMargin: AppTheme.spaceM
                anchors.verticalCenter: parent.verticalCenter
                text: MaterialIcons.search
                size: AppTheme.iconXs
                color: AppTheme.colors.onSurfaceVariant
            }
            ToolButton {
                objectName: "licensesClear"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: page.licenses.query !== ""
                contentItem: IconGlyph { text: MaterialIcons.close; size: AppTheme.iconXs }
                onClicked: search.text = ""
            }
        }

        Label {
            objectName: "licensesCount"
            text: page.licenses.countLine
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeCaption
            color: AppTheme.colors.onSurfaceVariant
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                objectName: "licensesEmpty"
                anchors.centerIn: parent
                visible: page.licenses.shownCount === 0
                text: page.texts.empty
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
            ListView {
                id: list
                objectName: "licensesList"
                anchors.fill: parent
                visible: page.licenses.shownCount > 0
                clip: true
                spacing: AppTheme.spaceS
                model: page.licenses.records
                ScrollBar.vertical: ScrollBar { }
                delegate: ItemDelegate {
                    id: card
                    required property int index
                    required property string name
                    required property string description
                    required property string version
                    required property var spdx
                    objectName: "licenseCard_" + name
                    width: list.width
                    background: Rectangle { radius: AppTheme.cardRadius; color: AppTheme.current.cardColor }
                    onClicked: {
                        details.record = page.licenses.details(card.index)
                        details.row = card.index
                        details.open()
                    }
                    contentItem: ColumnLayout {
                        spacing: AppTheme.spaceXs
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                Layout.fillWidth: true
                                text: card.name
                                textFormat: Text.PlainText
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                                color: AppTheme.colors.onSurface
                            }
                            Rectangle {
                                objectName: "licenseVersionChip"
                                visible: card.version !== ""
                                radius: AppTheme.radiusS
                                color: AppTheme.colors.secondaryContainer
                                implicitWidth: versionText.implicitWidth + 2 * AppTheme.spaceS
                                implicitHeight: versionText.implicitHeight + AppTheme.spaceXs
                                Label {
                                    id: versionText
                                    anchors.centerIn: parent
                                    text: card.version
                                    textFormat: Text.PlainText
                                    font.pixelSize: AppTheme.typeSmall
                                    color: AppTheme.colors.onSecondaryContainer
                                }
                            }
                        }
                        Label {
                            visible: card.description !== ""
                            Layout.fillWidth: true
                            text: card.description
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 4
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.typeCaption
                            color: AppTheme.colors.onSurfaceVariant
                        }
                        Flow {
                            visible: card.spdx.length > 0
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceS
                            Repeater {
                                model: card.spdx
                                Rectangle {
                                    required property string modelData
                                    radius: AppTheme.radiusS
                                    color: AppTheme.colors.tertiaryContainer
                                    implicitWidth: chipText.implicitWidth + 2 * AppTheme.spaceS
                                    implicitHeight: chipText.implicitHeight + AppTheme.spaceXxs
                                    Label {
                                        id: chipText
                                        anchors.centerIn: parent
                                        text: parent.modelData
                                        textFormat: Text.PlainText
                                        font.pixelSize: AppTheme.typeSmall
                                        color: AppTheme.colors.onTertiaryContainer
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    AppBottomSheet {
        id: details
        objectName: "licenseDetailsSheet"
        property var record: ({})
        property int row: -1
        builder: Component {
            LicenseDetails {
                record: details.record
                texts: page.texts
                onCloseRequested: details.close()
                onLinkRequested: (address) => page.licenses.openLink(details, address)
                onCopyRequested: page.licenses.copyLicense(details.row)
            }
        }
    }
}
