import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.forum

// The owner's role editor: a number, with 50 and 0 suggested; Save sends what is typed.
Dialog {
    id: editor
    objectName: "forumRoleEditor"
    property ForumMembersState membersState
    property string uid
    function openFor(memberUid) {
        uid = memberUid
        for (let i = 0; i < membersState.rows.count; ++i) {
            const row = membersState.rows.get(i)
            if (row.uid === memberUid)
                roleField.text = String(row.role)
        }
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.background: AppTheme.current.raisedSurface
    width: Math.min(420, parent ? parent.width - 40 : 420)
    header: RowLayout {
        Label {
            objectName: "forumRoleEditorTitle"
            Layout.fillWidth: true
            Layout.margins: AppTheme.spaceL
            text: editor.membersState ? editor.membersState.editTitle(editor.uid) : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.weight: Font.DemiBold
        }
        ToolButton {
            implicitWidth: 36
            implicitHeight: 36
            contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onSurface }
            onClicked: editor.close()
        }
    }
    contentItem: ColumnLayout {
        spacing: AppTheme.spaceXs
        TextField {
            id: roleField
            objectName: "forumRoleField"
            Layout.fillWidth: true
            Accessible.name: placeholderText
            placeholderText: editor.membersState ? editor.membersState.texts.role : ""
            inputMethodHints: Qt.ImhDigitsOnly
        }
        Label { text: editor.membersState ? editor.membersState.texts.roleHelp : ""; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant; font.pixelSize: AppTheme.typeSmall }
        ListView {
            objectName: "forumRoleSuggestions"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(200, contentHeight)
            clip: true
            model: editor.membersState ? editor.membersState.suggestions(roleField.text) : []
            delegate: ItemDelegate {
                required property var modelData
                objectName: "forumRoleSuggestion_" + modelData
                width: ListView.view.width
                text: String(modelData)
                onClicked: roleField.text = String(modelData)
            }
        }
    }
    footer: DialogButtonBox {
        background: null
        AppButton {
            objectName: "forumRoleSave"
            kind: "filled"
            leadingIcon: MaterialIcons.check
            text: editor.membersState ? editor.membersState.texts.save : ""
            onClicked: {
                editor.membersState.changeRole(editor.uid, roleField.text)
                editor.close()
            }
        }
    }
}
