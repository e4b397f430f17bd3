import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.groups

// The form that creates a group. Closes with true once the server made it, else with nothing.
Page {
    id: page
    objectName: "groupCreatePage"
    readonly property alias createState: ctl
    signal closeRequested(var result)
    background: Rectangle { color: AppTheme.colors.background }

    GroupCreateState {
        id: ctl
        objectName: "groupCreateState"
        onFinished: created => page.closeRequested(created)
    }

    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "groupCreateClose"
                contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.close
                onClicked: page.closeRequested(undefined)
            }
            Label {
                Layout.fillWidth: true
                text: ctl.texts.title
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + AppTheme.space3xl
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            width: Math.min(scroller.width - 2 * AppTheme.spaceL, 640)
            x: (scroller.width - width) / 2
            y: AppTheme.spaceL
            spacing: AppTheme.spaceM

            TextField {
                objectName: "groupCreateName"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: ctl.texts.groupName
                leftPadding: 40
                onTextChanged: ctl.name = text
                IconGlyph {
                    anchors.left: parent.left
                    anchors.leftMargin: AppTheme.spaceS
                    anchors.verticalCenter: parent.verticalCenter
                    text: MaterialIcons.group
                    size: AppTheme.iconXs
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            TextArea {
                objectName: "groupCreateIntroduction"
                Layout.fillWidth: true
                Layout.maximumHeight: 3 * font.pixelSize * 1.5 + topPadding + bottomPadding
                Accessible.name: placeholderText
                placeholderText: ctl.texts.introduction
                wrapMode: TextEdit.Wrap
                onTextChanged: ctl.introduction = text
            }
            TextField {
                objectName: "groupCreateJoinHint"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: ctl.texts.joinHint
                onTextChanged: ctl.enterHint = text
            }
            SwitchDelegate {
                objectName: "groupCreateDirectJoin"
                Layout.fillWidth: true
                text: ctl.texts.allowDirectJoin + "\n" + ctl.texts.allowDirectJoinHint
                checked: ctl.allowDirectJoin
                onToggled: ctl.allowDirectJoin = checked
            }
            SwitchDelegate {
                objectName: "groupCreateReview"
                Layout.fillWidth: true
                text: ctl.texts.requireReview + "\n" + ctl.texts.requireReviewHint
                checked: ctl.requireReview
                onToggled: ctl.requireReview = checked
            }
            AppButton {
                objectName: "groupCreateSubmit"
                Layout.fillWidth: true
                kind: "filled"
                enabled: !ctl.submitting
                leadingIcon: ctl.submitting ? "" : MaterialIcons.add
                text: ctl.texts.title
                onClicked: ctl.create()
                BusyIndicator {
                    anchors.left: parent.left
                    anchors.leftMargin: AppTheme.spaceL
                    anchors.verticalCenter: parent.verticalCenter
                    width: AppTheme.iconXs
                    height: AppTheme.iconXs
                    visible: ctl.submitting
                    running: visible
                }
            }
        }
    }
}
