import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.markdown
import Pellmar.screens.settings

// One hand-made request to the signed-in server: the form, and the card of what was sent and
// what came back (secrets masked).
Page {
    id: page
    objectName: "apiTestPage"
    signal back()
    readonly property ApiTestState api: ApiTestState { }
    readonly property var t: api.texts
    background: Rectangle { color: AppTheme.current.pageBackground }
    header: DebugPageHeader { title: page.t.apiTitle; backLabel: page.t.back; onBack: page.back() }

    component Card: Rectangle {
        default property alias content: inner.data
        radius: 12
        color: AppTheme.colors.surface
        border.width: 1
        border.color: AppTheme.colors.outlineVariant
        implicitHeight: inner.implicitHeight + 32
        ColumnLayout {
            id: inner
            x: 16
            y: 16
            width: parent.width - 32
            spacing: AppTheme.spaceS
        }
    }
    component SwitchRow: ColumnLayout {
        property alias text: toggle.text
        property alias checked: toggle.checked
        property alias description: note.text
        property alias toggleEnabled: toggle.enabled
        signal switched(bool on)
        Layout.fillWidth: true
        spacing: 0
        Switch { id: toggle; objectName: "switch"; Layout.fillWidth: true; onToggled: parent.switched(checked) }
        Label {
            id: note
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spaceS
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.typeCaption
            color: AppTheme.colors.onSurfaceVariant
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        GridLayout {
            id: grid
            width: Math.min(scroller.availableWidth - 32, 1200)
            x: (scroller.availableWidth - width) / 2
            y: 16
            columns: width >= 960 ? 2 : 1
            columnSpacing: 16
            rowSpacing: 16

            Card {
                objectName: "apiFormCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                Label { text: page.t.apiTitle; textFormat: Text.PlainText; font.weight: Font.Bold; font.pixelSize: AppTheme.typeTitle }
                Label { Layout.fillWidth: true; text: page.t.apiLine; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: AppTheme.colors.onSurfaceVariant }
                TextField {
                    objectName: "apiEndpoint"
                    Layout.fillWidth: true
                    Accessible.name: placeholderText
                    placeholderText: page.t.endpoint
                    text: page.api.endpoint
                    onTextEdited: page.api.endpoint = text
                }
                Label { text: page.t.endpointHelp; textFormat: Text.PlainText; font.pixelSize: AppTheme.typeCaption; color: AppTheme.colors.onSurfaceVariant }
                Label { text: page.t.method; textFormat: Text.PlainText }
                AppComboBox {
                    objectName: "apiMethod"
                    Layout.fillWidth: true
                    model: ["GET", "POST"]
                    currentIndex: page.api.method
                    enabled: !page.api.sending
                    onActivated: index => page.api.method = index
                }
                SwitchRow {
                    objectName: "apiCredentials"
                    text: page.t.credentials
                    checked: page.api.includeCredentials
                    toggleEnabled: page.api.credentialsAvailable
                    description: page.api.credentialsDescription
                    onSwitched: on => page.api.includeCredentials = on
                }
                SwitchRow {
                    objectName: "apiToken"
                    text: page.t.token
                    checked: page.api.attachJwt
                    toggleEnabled: page.api.tokenSwitchEnabled
                    description: page.api.tokenDescription
                    onSwitched: on => page.api.attachJwt = on
                }
                SwitchRow {
                    objectName: "apiEncrypt"
                    text: page.t.encrypt
                    checked: page.api.encryptBody
                    toggleEnabled: page.api.encryptSwitchEnabled
                    description: page.api.encryptDescription
                    onSwitched: on => page.api.encryptBody = on
                }
                Label { text: page.api.parametersLabel; textFormat: Text.PlainText }
                TextArea {
                    objectName: "apiBody"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 12 * font.pixelSize * 1.4
                    Layout.maximumHeight: 18 * font.pixelSize * 1.4
                    Accessible.name: placeholderText
                    placeholderText: page.api.parametersHint
                    text: page.api.body
                    textFormat: TextEdit.PlainText
                    font: MarkdownStyle.monospaceFont(12)
                    wrapMode: TextEdit.WrapAnywhere
                    onTextChanged: if (text !== page.api.body) page.api.body = text
                }
                Button {
                    objectName: "apiSend"
                    Layout.fillWidth: true
                    highlighted: true
                    enabled: !page.api.sending
                    onClicked: page.api.send()
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceS
                        Item { Layout.fillWidth: true }
                        IconGlyph {
                            visible: !page.api.sending
                            text: MaterialIcons.send
                            size: AppTheme.iconXxs
                            color: AppTheme.colors.onPrimary
                        }
                        BusyIndicator {
                            objectName: "apiSending"
                            visible: page.api.sending
                            running: visible
                            implicitWidth: 18
                            implicitHeight: 18
                            padding: 0
                        }
                        Label { text: page.t.send; textFormat: Text.PlainText; color: AppTheme.colors.onPrimary }
                        Item { Layout.fillWidth: true }
                    }
                }
            }

            Card {
                objectName: "apiResultCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                Label { text: page.t.result; textFormat: Text.PlainText; font.weight: Font.Bold; font.pixelSize: AppTheme.typeTitle }
                Label { Layout.fillWidth: true; text: page.t.resultLine; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: AppTheme.colors.onSurfaceVariant }
                Label {
                    objectName: "apiNoResult"
                    visible: !page.api.hasResult
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: page.t.noResult
                    textFormat: Text.PlainText
                }
                Label {
                    objectName: "apiStatus"
                    visible: page.api.hasResult
                    text: page.api.statusLine
                    textFormat: Text.PlainText
                    font.weight: Font.Bold
                }
                Repeater {
                    model: page.api.sections
                    delegate: ColumnLayout {
                        required property string key
                        required property string title
                        required property string text
                        objectName: "apiSection_" + key
                        Layout.fillWidth: true
                        spacing: AppTheme.spaceXs
                        Label { text: parent.title; textFormat: Text.PlainText; font.weight: Font.Bold }
                        MonospaceTextBlock { Layout.fillWidth: true; text: parent.text }
                    }
                }
            }
        }
    }
}
