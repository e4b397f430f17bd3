import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.admin

// The punishments of one account in a bottom sheet: the records with Revoke for those in force,
// and the form that adds a warning, a mute or a ban.
SheetFrame {
    id: sheet
    objectName: "userPunishmentsSheet"
    property double uid: -1
    property string username
    property UserPunishmentsState punish: UserPunishmentsState { uid: sheet.uid }
    readonly property var t: punish.texts

    title: t.title + " · " + username
    heightFactor: 0.8
    Component.onCompleted: punish.load()
    // Set after the sheet was built (a sheet made with its account): the records of that account.
    onUidChanged: {
        punish.uid = uid
        punish.load()
    }
    Component.onDestruction: punish.close()

    body: Component {
        ColumnLayout {
            spacing: AppTheme.spaceS
            AdminNoAccess {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                visible: !sheet.punish.staff
                message: sheet.t.noAccess
            }
            BusyIndicator {
                objectName: "punishmentsLoading"
                Layout.alignment: Qt.AlignHCenter
                visible: sheet.punish.staff && sheet.punish.loading
                running: visible
            }
            ErrorRetryView {
                objectName: "punishmentsError"
                Layout.fillWidth: true
                visible: sheet.punish.staff && !sheet.punish.loading && sheet.punish.error !== ""
                message: sheet.t.loadFailed
                retryLabel: sheet.t.retry
                onRetry: sheet.punish.load()
            }
            Label {
                objectName: "punishmentsEmpty"
                Layout.margins: AppTheme.spaceL
                visible: sheet.punish.staff && !sheet.punish.loading && sheet.punish.error === ""
                         && rows.count === 0
                text: sheet.t.empty
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
            Repeater {
                id: rows
                model: sheet.punish.staff && !sheet.punish.loading ? sheet.punish.punishments : null
                delegate: RowLayout {
                    id: row
                    required property var punishmentId
                    required property string title
                    required property string reason
                    required property bool active
                    objectName: "punishmentRow"
                    Layout.fillWidth: true
                    Layout.leftMargin: AppTheme.spaceL
                    Layout.rightMargin: AppTheme.spaceL
                    spacing: AppTheme.spaceM
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            objectName: "punishmentTitle"
                            text: row.title
                            textFormat: Text.PlainText
                            color: AppTheme.colors.onSurface
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.reason
                            textFormat: Text.PlainText
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.typeCaption
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                    Label {
                        objectName: "punishmentInactive"
                        visible: !row.active
                        text: sheet.t.inactive
                        textFormat: Text.PlainText
                        color: AppTheme.colors.onSurfaceVariant
                    }
                    AppButton {
                        objectName: "punishmentRevoke"
                        visible: row.active
                        kind: "text"
                        enabled: !sheet.punish.busy
                        text: sheet.t.revoke
                        onClicked: sheet.punish.revoke(row.punishmentId)
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: AppTheme.colors.outlineVariant
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: AppTheme.spaceL
                visible: sheet.punish.staff
                spacing: AppTheme.spaceS
                Label { text: sheet.t.type; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                Flow {
                    Layout.fillWidth: true
                    spacing: AppTheme.spaceS
                    Repeater {
                        model: [["warn", sheet.t.warn], ["mute", sheet.t.mute], ["ban", sheet.t.ban]]
                        delegate: Chip {
                            required property var modelData
                            objectName: "punishKind_" + modelData[0]
                            text: modelData[1]
                            selected: sheet.punish.kind === modelData[0]
                            onClicked: sheet.punish.kind = modelData[0]
                        }
                    }
                }
                Label { text: sheet.t.duration; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                Flow {
                    Layout.fillWidth: true
                    spacing: AppTheme.spaceS
                    Repeater {
                        model: [[86400, "1d"], [604800, "7d"], [2592000, "30d"], [-1, sheet.t.permanent]]
                        delegate: Chip {
                            required property var modelData
                            objectName: "punishDuration_" + modelData[0]
                            text: modelData[1]
                            selected: sheet.punish.duration === modelData[0]
                            onClicked: sheet.punish.duration = modelData[0]
                        }
                    }
                }
                ScrollView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(Math.max(reasonField.implicitHeight, 2 * 24), 4 * 24)
                    TextArea {
                        id: reasonField
                        objectName: "punishReason"
                        Accessible.name: placeholderText
                        placeholderText: sheet.t.reasonLabel
                        wrapMode: TextEdit.Wrap
                        text: sheet.punish.reason
                        textFormat: TextEdit.PlainText
                        onTextChanged: {
                            if (length > 500)
                                remove(500, length)
                            sheet.punish.reason = text
                        }
                    }
                }
                Label {
                    Layout.alignment: Qt.AlignRight
                    text: reasonField.length + "/500"
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    color: AppTheme.colors.onSurfaceVariant
                }
                AppButton {
                    objectName: "punishAdd"
                    Layout.alignment: Qt.AlignRight
                    kind: "filled"
                    enabled: !sheet.punish.busy
                    text: sheet.t.add
                    onClicked: sheet.punish.add()
                }
            }
        }
    }

    // A choice chip: tinted when chosen, outlined otherwise.
    component Chip: AbstractButton {
        id: chip
        property bool selected: false
        implicitWidth: chipLabel.implicitWidth + 2 * AppTheme.spaceM
        implicitHeight: chipLabel.implicitHeight + 2 * AppTheme.spaceS
        background: Rectangle {
            radius: AppTheme.radiusS
            color: chip.selected ? AppTheme.colors.secondaryContainer : "transparent"
            border.width: chip.selected ? 0 : 1
            border.color: AppTheme.colors.outline
        }
        contentItem: Label {
            id: chipLabel
            text: chip.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: chip.selected ? AppTheme.colors.onSecondaryContainer : AppTheme.colors.onSurfaceVariant
        }
    }
}
