import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell

// The alert card, also built inline by panels that look like an alert: icon, optional title, the
// message (or a content view) and a row of buttons. Buttons report their value through closeRequested.
Control {
    id: card
    objectName: "alertCard"

    property int tone: Alerts.Info
    property string icon
    property string title
    property string message
    property bool selectableMessage: false
    property Component content
    // [{label, value, isPrimary, isDestructive}]
    property var actions: []
    // Ready-made buttons, used as the row as given.
    property list<Item> actionViews
    property bool addDefaultOk: true

    signal closeRequested(var value)

    // The card may sit outside every theme scope (the window's overlay): it sets the theme itself.
    font.family: AppTheme.fontFamily
    font.capitalization: Font.MixedCase
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.current.raisedSurface
    Material.foreground: AppTheme.colors.onSurface

    Component.onCompleted: {
        for (let i = 0; i < actionViews.length; ++i)
            actionViews[i].parent = buttonRow
    }

    readonly property color iconColor: tone === Alerts.Error ? AppTheme.colors.error : AppTheme.colors.primary
    readonly property var effectiveActions: (actions && actions.length > 0) ? actions
        : (addDefaultOk ? [{ label: qsTranslate("QPlatformTheme", "OK"), value: undefined, isPrimary: true, isDestructive: false }] : [])

    implicitWidth: Math.min(480, Math.max(280, body.implicitWidth + 48))
    implicitHeight: scroller.contentHeight + buttonRow.implicitHeight + (buttonRow.visible ? 24 : 0)

    background: Rectangle {
        radius: AppTheme.dialogRadius
        color: AppTheme.current.raisedSurface
    }

    contentItem: Item {
        Flickable {
            id: scroller
            objectName: "alertScroll"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: Math.min(contentHeight, parent.height - buttonRow.implicitHeight - (buttonRow.visible ? 24 : 0))
            contentHeight: body.implicitHeight + 24
            contentWidth: width
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }

            ColumnLayout {
                id: body
                x: 24
                y: 24
                width: scroller.width - 48
                spacing: 0

                IconGlyph {
                    objectName: "alertIcon"
                    size: AppTheme.iconXxl
                    text: card.icon !== "" ? card.icon : (card.tone === Alerts.Error ? MaterialIcons.error : MaterialIcons.info)
                    color: card.iconColor
                }
                Item { implicitHeight: 16 }
                Label {
                    objectName: "alertTitle"
                    visible: card.title !== ""
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.typeTitle
                    color: AppTheme.colors.onSurface
                }
                Item { visible: card.title !== ""; implicitHeight: 8 }
                Loader {
                    objectName: "alertContent"
                    active: card.content !== null
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: card.content
                }
                TextEdit {
                    id: selectable
                    objectName: "alertMessage"
                    visible: card.content === null && card.selectableMessage
                    Layout.fillWidth: true
                    text: card.message
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    readOnly: true
                    selectByMouse: true
                    persistentSelection: true
                    color: AppTheme.colors.onSurfaceVariant
                    selectionColor: AppTheme.colors.primary
                    selectedTextColor: AppTheme.colors.onPrimary
                    font: card.font
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.RightButton
                        cursorShape: Qt.IBeamCursor
                        onClicked: copyMenu.popup()
                    }
                    Menu {
                        id: copyMenu
                        MenuItem {
                            text: qsTranslate("QWidgetTextControl", "&Copy").replace("&", "")
                            onTriggered: {
                                if (selectable.selectedText === "")
                                    selectable.selectAll()
                                selectable.copy()
                            }
                        }
                    }
                }
                Label {
                    objectName: "alertPlainMessage"
                    visible: card.content === null && !card.selectableMessage
                    Layout.fillWidth: true
                    text: card.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.colors.onSurfaceVariant
                }
                Item { implicitHeight: 8 }
            }
        }

        RowLayout {
            id: buttonRow
            objectName: "alertButtons"
            visible: card.actionViews.length > 0 || card.effectiveActions.length > 0
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spaceXxl
            anchors.bottom: parent.bottom
            anchors.bottomMargin: AppTheme.spaceXxl
            spacing: AppTheme.spaceS

            Repeater {
                model: card.actionViews.length > 0 ? [] : card.effectiveActions
                AppButton {
                    required property var modelData
                    required property int index
                    objectName: "alertButton_" + index
                    text: modelData.label
                    kind: modelData.isPrimary ? "filled" : "text"
                    destructive: modelData.isDestructive === true
                    onClicked: card.closeRequested(modelData.value)
                }
            }
        }
    }
}
