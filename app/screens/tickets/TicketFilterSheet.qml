import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.tickets

// The staff queue's filter: type and priority chips, the creator (a name or a UID) and Apply.
// closeRequested hands back the new filter; a dismissed sheet changes nothing.
Pane {
    id: sheet
    objectName: "ticketFilterSheet"
    property var initialFilter: ({})
    property bool staff: false
    signal closeRequested(var result)
    readonly property var texts: ctl.texts

    TicketFilterSheetState {
        id: ctl
        initialFilter: sheet.initialFilter
        staff: sheet.staff
        onApplied: filter => sheet.closeRequested(filter)
    }
    Component.onDestruction: ctl.dismiss()

    function tint(key) { return key.charAt(0) === "#" ? key : AppTheme.colors[key] }

    padding: AppTheme.spaceL
    background: null
    contentItem: ColumnLayout {
        spacing: AppTheme.spaceM
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: sheet.texts.filter
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeTitleSmall
                font.weight: Font.DemiBold
                color: AppTheme.colors.onSurface
            }
            AppButton {
                objectName: "ticketFilterReset"
                text: sheet.texts.reset
                onClicked: ctl.reset()
            }
        }
        Label { text: sheet.texts.type; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
        Flow {
            Layout.fillWidth: true
            spacing: AppTheme.spaceS
            Repeater {
                model: TicketLabels.types
                delegate: Button {
                    required property var modelData
                    objectName: "ticketFilterType_" + modelData.wire
                    checkable: true
                    checked: ctl.type === modelData.wire
                    text: modelData.label
                    flat: !checked
                    onClicked: ctl.toggleType(modelData.wire)
                }
            }
        }
        Label { text: sheet.texts.priority; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
        Flow {
            Layout.fillWidth: true
            spacing: AppTheme.spaceS
            Repeater {
                model: TicketLabels.priorities
                delegate: Button {
                    required property var modelData
                    objectName: "ticketFilterPriority_" + modelData.wire
                    checkable: true
                    checked: ctl.priority === modelData.wire
                    text: modelData.label
                    flat: !checked
                    onClicked: ctl.togglePriority(modelData.wire)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: sheet.staff
            spacing: AppTheme.spaceS
            IconGlyph { text: MaterialIcons.person; color: AppTheme.colors.onSurfaceVariant }
            TextField {
                id: creator
                objectName: "ticketFilterCreator"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: sheet.texts.creator
                text: ctl.creatorText
                onAccepted: ctl.apply(text)
            }
        }
        AppButton {
            objectName: "ticketFilterApply"
            Layout.fillWidth: true
            kind: "filled"
            enabled: !ctl.busy
            text: ctl.busy ? "" : sheet.texts.apply
            onClicked: ctl.apply(creator.text)
            BusyIndicator {
                anchors.centerIn: parent
                visible: ctl.busy
                running: visible
                implicitWidth: AppTheme.iconM
                implicitHeight: AppTheme.iconM
            }
        }
    }
}
