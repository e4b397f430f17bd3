import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell

// The jump list: a search field over the matching pages and rooms, near the top of the window.
Popup {
    id: paletteView
    objectName: "commandPalette"
    required property CommandPaletteState paletteState

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height * 0.16 : 0
    width: parent ? Math.min(560, parent.width - 32) : 560
    height: Math.min(480, implicitHeight)
    padding: 0
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.foreground: AppTheme.colors.onSurface
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 138 / 255) }
    background: Rectangle { radius: 20; color: AppTheme.colors.surfaceContainerHigh }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 160; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160; easing.type: Easing.InCubic }
        NumberAnimation { property: "scale"; from: 1; to: 0.96; duration: 160; easing.type: Easing.InCubic }
    }

    /// Closes first, then goes where the entry leads.
    function activate(row) {
        paletteView.close()
        paletteView.paletteState.activate(row)
    }

    onOpened: queryField.forceActiveFocus()
    onClosed: paletteState.close()
    Connections {
        target: paletteView.paletteState
        function onChanged() {
            if (!paletteView.paletteState.isOpen && paletteView.opened)
                paletteView.close()
        }
    }

    contentItem: ColumnLayout {
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 8
            spacing: 12
            IconGlyph { text: MaterialIcons.search; color: AppTheme.colors.onSurfaceVariant }
            TextField {
                id: queryField
                objectName: "commandPaletteQuery"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: paletteView.paletteState.texts.hint
                background: null
                inputMethodHints: Qt.ImhNoPredictiveText
                text: paletteView.paletteState.query
                onTextEdited: paletteView.paletteState.query = text
                onAccepted: if (paletteView.paletteState.selectedIndex >= 0) paletteView.activate(paletteView.paletteState.selectedIndex)
                Keys.onDownPressed: paletteView.paletteState.moveSelection(1)
                Keys.onUpPressed: paletteView.paletteState.moveSelection(-1)
            }
            EscKeyHint { }
        }
        Rectangle {
            visible: list.count > 0 || paletteView.paletteState.showNoResults
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.colors.outlineVariant
        }
        ListView {
            id: list
            objectName: "commandPaletteList"
            visible: count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight + 8, 400)
            topMargin: 4
            bottomMargin: 4
            clip: true
            model: paletteView.paletteState.results
            currentIndex: paletteView.paletteState.selectedIndex
            onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)
            delegate: CommandPaletteItem {
                required property int index
                required property var model // icon, title, subtitle
                objectName: "commandPaletteRow_" + index
                width: ListView.view.width
                entry: ({ icon: model.icon, title: model.title, subtitle: model.subtitle })
                selected: index === paletteView.paletteState.selectedIndex
                onHoverEntered: paletteView.paletteState.select(index)
                onTapped: paletteView.activate(index)
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
        Label {
            objectName: "commandPaletteNoResults"
            visible: paletteView.paletteState.showNoResults
            Layout.fillWidth: true
            padding: 24
            text: paletteView.paletteState.texts.noResults
            textFormat: Text.PlainText
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
