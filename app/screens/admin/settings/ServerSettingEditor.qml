import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.admin

// The editor of one server setting row, by its kind; the value lives in the state's form.
Item {
    id: editor
    objectName: "settingEditor_" + row.key
    required property var row
    required property ServerSettingsState settings
    readonly property var values: settings.values
    readonly property var t: settings.texts
    readonly property string key: row.key

    implicitHeight: loader.implicitHeight
    implicitWidth: loader.implicitWidth

    Loader {
        id: loader
        width: parent.width
        sourceComponent: {
            switch (editor.row.kind) {
            case "number": return textComponent
            case "limit": return limitComponent
            case "switch": return switchComponent
            case "choice": return choiceComponent
            case "segmented": return segmentedComponent
            case "readOnly": return readOnlyComponent
            case "sharedToken": return tokenComponent
            default: return textComponent
            }
        }
    }

    component HelpLine: Label {
        property string help
        Layout.fillWidth: true
        visible: help !== ""
        text: help
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: AppTheme.typeSmall
        color: AppTheme.colors.onSurfaceVariant
    }

    component FieldTitle: RowLayout {
        property string title
        property string icon
        spacing: AppTheme.spaceS
        IconGlyph { text: MaterialIcons[parent.icon] ?? MaterialIcons.settings; size: AppTheme.iconXs; color: AppTheme.colors.onSurfaceVariant }
        Label {
            Layout.fillWidth: true
            text: parent.title
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeCaption
            color: AppTheme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }

    Component {
        id: textComponent
        ColumnLayout {
            spacing: AppTheme.spaceXs
            FieldTitle { Layout.fillWidth: true; title: editor.row.title; icon: editor.row.icon }
            TextField {
                objectName: "settingField_" + editor.key
                Layout.fillWidth: true
                visible: editor.row.maxLines <= 1
                text: editor.values[editor.key] ?? ""
                echoMode: editor.row.secret ? TextInput.Password : TextInput.Normal
                inputMethodHints: editor.row.kind === "number" ? Qt.ImhFormattedNumbersOnly
                                  : (editor.row.secret ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : Qt.ImhNone)
                selectByMouse: true
                onTextEdited: editor.settings.setValue(editor.key, text)
            }
            ScrollView {
                Layout.fillWidth: true
                visible: editor.row.maxLines > 1
                Layout.preferredHeight: Math.min(Math.max(area.contentHeight + area.topPadding + area.bottomPadding,
                                                          editor.row.minLines * area.font.pixelSize * 1.5 + 16),
                                                 editor.row.maxLines * area.font.pixelSize * 1.5 + 16)
                TextArea {
                    id: area
                    objectName: "settingArea_" + editor.key
                    text: editor.values[editor.key] ?? ""
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    font.family: editor.row.monospace ? "Fira Code, DejaVu Sans Mono, monospace" : AppTheme.fontFamily
                    font.pixelSize: editor.row.monospace ? AppTheme.typeCaption : AppTheme.typeBody
                    font.capitalization: editor.row.capitals ? Font.AllUppercase : Font.MixedCase
                    background: Rectangle {
                        radius: AppTheme.radiusXs
                        color: "transparent"
                        border.width: 1
                        border.color: area.activeFocus ? AppTheme.colors.primary : AppTheme.colors.outline
                    }
                    onTextChanged: editor.settings.setValue(editor.key, text)
                }
            }
            HelpLine { help: editor.row.help }
        }
    }

    Component {
        id: limitComponent
        ColumnLayout {
            spacing: AppTheme.spaceXs
            FieldTitle { Layout.fillWidth: true; title: editor.row.title; icon: editor.row.icon }
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceS
                TextField {
                    objectName: "settingField_" + editor.key
                    Layout.fillWidth: true
                    enabled: !(editor.values["unlimited:" + editor.key] ?? false)
                    text: editor.values[editor.key] ?? ""
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    selectByMouse: true
                    onTextEdited: editor.settings.setValue(editor.key, text)
                }
                Label { text: editor.t.unlimited; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
                Switch {
                    objectName: "settingUnlimited_" + editor.key
                    checked: editor.values["unlimited:" + editor.key] ?? false
                    enabled: !editor.settings.saving
                    onToggled: editor.settings.toggleUnlimited(editor.key, checked)
                }
            }
        }
    }

    Component {
        id: switchComponent
        RowLayout {
            spacing: AppTheme.spaceM
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceXxs
                Label {
                    Layout.fillWidth: true
                    text: editor.row.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.typeBody
                    color: AppTheme.colors.onSurface
                }
                HelpLine { help: editor.row.help }
            }
            Switch {
                objectName: "settingSwitch_" + editor.key
                checked: editor.values[editor.key] ?? false
                enabled: !editor.settings.saving
                onToggled: editor.settings.setValue(editor.key, checked)
            }
        }
    }

    Component {
        id: choiceComponent
        ColumnLayout {
            spacing: AppTheme.spaceXs
            FieldTitle { Layout.fillWidth: true; title: editor.row.title; icon: editor.row.icon }
            ComboBox {
                objectName: "settingChoice_" + editor.key
                Layout.fillWidth: true
                model: editor.row.options
                currentIndex: editor.row.options.indexOf(editor.values[editor.key])
                enabled: !editor.settings.saving
                onActivated: function(index) { editor.settings.setValue(editor.key, editor.row.options[index]) }
            }
            HelpLine { help: editor.row.help }
        }
    }

    Component {
        id: segmentedComponent
        ColumnLayout {
            spacing: AppTheme.spaceXs
            FieldTitle { Layout.fillWidth: true; title: editor.row.title; icon: editor.row.icon }
            RowLayout {
                spacing: 0
                Repeater {
                    model: editor.row.options
                    delegate: Button {
                        required property string modelData
                        objectName: "settingSegment_" + editor.key + "_" + modelData
                        text: modelData
                        checkable: true
                        checked: editor.values[editor.key] === modelData
                        highlighted: checked
                        enabled: !editor.settings.saving
                        onClicked: {
                            checked = Qt.binding(() => editor.values[editor.key] === modelData)
                            editor.settings.setValue(editor.key, modelData)
                        }
                    }
                }
            }
            HelpLine { help: editor.row.help }
        }
    }

    Component {
        id: readOnlyComponent
        RowLayout {
            spacing: AppTheme.spaceM
            IconGlyph { text: MaterialIcons[editor.row.icon] ?? MaterialIcons.info; color: AppTheme.colors.onSurfaceVariant }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceXxs
                Label { text: editor.row.title; textFormat: Text.PlainText; font.pixelSize: AppTheme.typeCaption; color: AppTheme.colors.onSurfaceVariant }
                Label {
                    objectName: "settingValue_" + editor.key
                    text: editor.values[editor.key] ?? ""
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeBody
                    color: AppTheme.colors.onSurface
                }
            }
        }
    }

    Component {
        id: tokenComponent
        ColumnLayout {
            spacing: AppTheme.spaceXs
            FieldTitle { Layout.fillWidth: true; title: editor.row.title; icon: editor.row.icon }
            TextField {
                objectName: "settingField_" + editor.key
                Layout.fillWidth: true
                text: editor.values[editor.key] ?? ""
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                selectByMouse: true
                onTextEdited: editor.settings.setValue(editor.key, text)
            }
            HelpLine { help: (editor.values.platformAuthTokenSet ?? false) ? editor.t.tokenSet : editor.t.tokenNotSet }
            CheckBox {
                objectName: "settingTokenClear"
                visible: editor.values.platformAuthTokenSet ?? false
                text: editor.t.tokenClear
                checked: editor.values.platformAuthTokenClear ?? false
                onToggled: editor.settings.setValue("platformAuthTokenClear", checked)
            }
        }
    }
}
