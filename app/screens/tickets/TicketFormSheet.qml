import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.tickets

// A new ticket: type, title, details, priority and up to nine attachments, uploaded while the
// user writes. closeRequested(id) once the server made it; the close button hands back nothing.
Pane {
    id: sheet
    objectName: "ticketFormSheet"
    property string initialType: "consult"
    property string initialTitle
    property string targetId
    property string targetType
    signal closeRequested(var result)
    readonly property TicketFormState form: ctl
    readonly property var texts: ctl.texts

    TicketFormState {
        id: ctl
        initialType: sheet.initialType
        targetId: sheet.targetId
        targetType: sheet.targetType
        onSubmitted: ticketId => sheet.closeRequested(ticketId)
    }
    Component.onDestruction: ctl.dismiss()

    function typeIcon(wire) {
        return wire === "report" ? MaterialIcons.flag : wire === "appeal" ? MaterialIcons.block : MaterialIcons.chatBubble
    }

    padding: AppTheme.spaceL
    background: null
    contentItem: Flickable {
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: column
            width: parent.width
            spacing: AppTheme.spaceM
            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "ticketFormTitle"
                    Layout.fillWidth: true
                    text: ctl.sheetTitle
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeTitleSmall
                    font.weight: Font.DemiBold
                    color: AppTheme.colors.onSurface
                }
                ToolButton {
                    objectName: "ticketFormClose"
                    contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onSurface }
                    onClicked: sheet.closeRequested(undefined)
                }
            }
            Rectangle {
                objectName: "ticketFormTarget"
                visible: ctl.targetDescription !== ""
                Layout.fillWidth: true
                implicitHeight: target.implicitHeight + 2 * AppTheme.spaceM
                radius: AppTheme.radiusM
                color: AppTheme.current.cardColor
                RowLayout {
                    id: target
                    anchors.fill: parent
                    anchors.margins: AppTheme.spaceM
                    spacing: AppTheme.spaceS
                    IconGlyph { text: MaterialIcons.openInNew; color: AppTheme.colors.onSurfaceVariant }
                    Label {
                        objectName: "ticketFormTargetText"
                        Layout.fillWidth: true
                        text: ctl.targetDescription
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
            }
            Label { text: sheet.texts.type; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                Repeater {
                    model: TicketLabels.types
                    delegate: Button {
                        required property var modelData
                        objectName: "ticketFormType_" + modelData.wire
                        Layout.fillWidth: true
                        checkable: true
                        checked: ctl.type === modelData.wire
                        enabled: !ctl.submitting
                        text: modelData.label
                        icon.source: ""
                        onClicked: ctl.changeType(modelData.wire)
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceS
                IconGlyph { text: MaterialIcons.edit; color: AppTheme.colors.onSurfaceVariant }
                TextField {
                    id: titleField
                    objectName: "ticketFormTitleField"
                    Layout.fillWidth: true
                    Accessible.name: placeholderText
                    placeholderText: sheet.texts.title
                    maximumLength: sheet.texts.titleMax
                    text: sheet.initialTitle
                    onAccepted: details.forceActiveFocus()
                }
            }
            TextArea {
                id: details
                objectName: "ticketFormDetails"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: sheet.texts.details
                wrapMode: TextEdit.Wrap
                readonly property real lineHeight: font.pixelSize * 1.4
                Layout.minimumHeight: lineHeight * 6 + topPadding + bottomPadding
                Layout.maximumHeight: lineHeight * 12 + topPadding + bottomPadding
                onTextChanged: if (length > sheet.texts.detailsMax) remove(sheet.texts.detailsMax, length)
            }
            Label {
                objectName: "ticketFormCounter"
                Layout.alignment: Qt.AlignRight
                text: details.length + "/" + sheet.texts.detailsMax
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeSmall
                color: AppTheme.colors.onSurfaceVariant
            }
            Label { text: sheet.texts.priority; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
            Flow {
                Layout.fillWidth: true
                spacing: AppTheme.spaceS
                Repeater {
                    model: TicketLabels.priorities
                    delegate: Button {
                        required property var modelData
                        objectName: "ticketFormPriority_" + modelData.wire
                        checkable: true
                        checked: ctl.priority === modelData.wire
                        flat: !checked
                        enabled: !ctl.submitting
                        text: modelData.label
                        onClicked: ctl.pickPriority(modelData.wire)
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceS
                Label {
                    Layout.fillWidth: true
                    text: sheet.texts.attachments
                    textFormat: Text.PlainText
                    color: AppTheme.colors.onSurfaceVariant
                }
                BusyIndicator {
                    visible: ctl.attachments.uploading
                    running: visible
                    implicitWidth: AppTheme.iconM
                    implicitHeight: AppTheme.iconM
                }
                AppButton {
                    objectName: "ticketFormAddFile"
                    visible: !ctl.attachments.uploading
                    leadingIcon: MaterialIcons.attachFile
                    text: sheet.texts.addFile
                    enabled: !ctl.submitting && !ctl.attachments.uploading && !ctl.attachments.full
                    onClicked: ctl.attachments.pick()
                }
                Label {
                    objectName: "ticketFormAttachmentCount"
                    text: ctl.attachmentCount
                    textFormat: Text.PlainText
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            Flow {
                Layout.fillWidth: true
                visible: ctl.attachments.count > 0
                spacing: AppTheme.spaceS
                Repeater {
                    model: ctl.attachments.model
                    delegate: Rectangle {
                        id: chip
                        required property int index
                        required property string name
                        objectName: "ticketFormAttachment"
                        width: Math.min(200, chipRow.implicitWidth + 2 * AppTheme.spaceS)
                        height: chipRow.implicitHeight + AppTheme.spaceXs * 2
                        radius: AppTheme.chipRadius
                        color: AppTheme.current.cardColor
                        RowLayout {
                            id: chipRow
                            anchors.fill: parent
                            anchors.leftMargin: AppTheme.spaceS
                            anchors.rightMargin: AppTheme.spaceXs
                            spacing: AppTheme.spaceXs
                            Label {
                                Layout.fillWidth: true
                                text: chip.name
                                textFormat: Text.PlainText
                                wrapMode: Text.WrapAnywhere
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: AppTheme.colors.onSurface
                            }
                            ToolButton {
                                objectName: "ticketFormAttachmentRemove"
                                enabled: !ctl.submitting && !ctl.attachments.uploading
                                contentItem: IconGlyph { text: MaterialIcons.close; size: AppTheme.iconXxs; color: AppTheme.colors.onSurfaceVariant }
                                onClicked: ctl.attachments.remove(chip.index)
                            }
                        }
                    }
                }
            }
            AppButton {
                objectName: "ticketFormSubmit"
                Layout.fillWidth: true
                Layout.minimumHeight: AppTheme.space5xl
                kind: "filled"
                enabled: !ctl.submitting && !ctl.attachments.uploading
                text: ctl.submitting ? "" : sheet.texts.submit
                onClicked: ctl.submit(titleField.text, details.text)
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: ctl.submitting
                    running: visible
                    implicitWidth: AppTheme.iconM
                    implicitHeight: AppTheme.iconM
                }
            }
        }
    }
}
