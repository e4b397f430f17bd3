import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.services
import Pellmar.screens.settings

// One item of the selected category, drawn by its tile kind.
Item {
    id: tile
    required property int index
    required property string key
    required property string tile
    required property string title
    required property string description
    required property var value
    required property var labels
    required property int currentIndex
    required property string currentText
    required property bool active
    required property string valueText
    required property real from
    required property real to
    required property real stepSize
    required property var entries
    required property var model
    property AppSettingsState settings
    property var router: null
    readonly property string icon: tile.model.icon

    objectName: "settingTile_" + key
    // The biometric switch is there only while a master password is set.
    readonly property bool shown: tile.tile !== "empty" && (tile.tile !== "biometricUnlock" || AppLockService.hasPassword)
    implicitHeight: shown ? card.implicitHeight : 0
    visible: shown

    Rectangle {
        id: card
        x: AppTheme.spaceL
        width: parent.width - 2 * AppTheme.spaceL
        implicitHeight: body.implicitHeight + 2 * AppTheme.spaceM
        radius: AppTheme.cardRadius
        color: AppTheme.current.cardColor
        Loader {
            id: body
            x: AppTheme.spaceL
            y: AppTheme.spaceM
            width: card.width - 2 * AppTheme.spaceL
            sourceComponent: ({
                "switch": switchTile, "radio": radioTile, "labelDropdown": dropdownTile,
                "themeToggle": themeToggleTile, "group": groupTile, "font": fontTile,
                "percentSlider": sliderTile, "intSlider": sliderTile, "previewSize": previewTile,
                "customColors": colorsTile, "background": backgroundTile, "placeholder": placeholderTile,
                "navigation": placeholderTile, "permissionStatus": permissionTile,
                "connectionList": connectionListTile, "masterPassword": masterPasswordTile, "biometricUnlock": biometricTile, "lockNow": lockNowTile,
                "localStorage": storageTile, "connectionStatus": connectivityTile, "connectivitySelfCheck": connectivityTile,
                "rsaKeys": rsaKeysTile, "checkUpdateNow": updateTile, "aboutApp": aboutTile
            })[tile.tile] ?? null
        }
    }

    Component {
        id: switchTile
        SettingRow {
            icon: tile.icon; title: tile.title; description: tile.description
            Switch {
                objectName: "settingSwitch_" + tile.key
                Accessible.name: tile.title
                checked: tile.value === true
                onToggled: tile.settings.changeSwitch(tile.key, checked)
            }
        }
    }

    Component {
        id: radioTile
        ColumnLayout {
            spacing: 0
            SettingRow { Layout.fillWidth: true; icon: tile.icon; title: tile.title; description: tile.description }
            Repeater {
                model: tile.labels
                RadioButton {
                    required property int index
                    required property string modelData
                    objectName: "settingRadio_" + tile.key + "_" + index
                    Layout.fillWidth: true
                    text: modelData
                    checked: index === tile.currentIndex
                    onClicked: tile.settings.selectOption(tile.key, modelData)
                }
            }
        }
    }

    Component {
        id: dropdownTile
        SettingRow {
            icon: tile.icon; title: tile.title; description: tile.description
            AppComboBox {
                objectName: "settingDropdown_" + tile.key
                // The setting's name; its value is the drop-down's own text.
                Accessible.name: tile.title
                width: 170
                model: tile.labels
                currentIndex: tile.currentIndex
                displayText: tile.currentText
                onActivated: index => tile.settings.selectOption(tile.key, tile.labels[index])
            }
        }
    }

    Component {
        id: themeToggleTile
        SettingRow {
            icon: tile.icon; title: tile.title; description: tile.description
            Row {
                spacing: AppTheme.spaceXs
                Repeater {
                    model: [MaterialIcons.brightnessAuto, MaterialIcons.lightMode, MaterialIcons.darkMode]
                    ToolButton {
                        required property int index
                        required property string modelData
                        objectName: "settingTheme_" + index
                        checkable: true
                        checked: index === tile.currentIndex
                        font.family: MaterialIcons.family
                        font.pixelSize: AppTheme.iconS
                        text: modelData
                        ToolTip.visible: hovered
                        ToolTip.text: tile.labels[index] ?? ""
                        // Its text is the icon's glyph: the label names it.
                        Accessible.name: tile.labels[index] ?? ""
                        onClicked: tile.settings.selectOption(tile.key, tile.labels[index])
                    }
                }
            }
        }
    }

    Component {
        id: groupTile
        ColumnLayout {
            spacing: AppTheme.spaceS
            SettingRow { Layout.fillWidth: true; icon: tile.icon; title: tile.title; description: tile.description }
            Repeater {
                model: tile.entries
                SettingRow {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.leftMargin: AppTheme.spaceXl
                    icon: modelData.icon; title: modelData.title; description: modelData.description
                    Switch {
                        objectName: "settingSwitch_" + modelData.key
                        checked: modelData.value === true
                        onToggled: tile.settings.changeSwitch(modelData.key, checked)
                    }
                }
            }
        }
    }

    Component {
        id: fontTile
        ColumnLayout {
            spacing: AppTheme.spaceM
            SettingRow {
                Layout.fillWidth: true
                icon: tile.icon; title: tile.title; description: tile.description
                AppComboBox {
                    id: fonts
                    objectName: "settingFontChooser"
                    width: 200
                    model: tile.labels
                    currentIndex: tile.currentIndex
                    font.family: tile.value === "__custom__" && tile.settings.customFontName !== ""
                                 ? tile.settings.customFontName
                                 : (tile.currentIndex > 2 ? tile.settings.fontValues[tile.currentIndex] : AppTheme.fontFamily)
                    popup.height: Math.min(320, popup.contentItem.implicitHeight + popup.topPadding + popup.bottomPadding)
                    delegate: ItemDelegate {
                        required property int index
                        required property string modelData
                        width: ListView.view ? ListView.view.width : 200
                        text: modelData
                        font.family: index > 2 ? tile.settings.fontValues[index] : AppTheme.fontFamily
                        highlighted: fonts.highlightedIndex === index
                    }
                    onActivated: index => tile.settings.selectFont(tile.settings.fontValues[index])
                }
            }
            ColumnLayout {
                visible: tile.value === "__custom__"
                Layout.fillWidth: true
                spacing: AppTheme.spaceXs
                Label { text: tile.settings.texts.customFont; textFormat: Text.PlainText; font.weight: Font.DemiBold; color: AppTheme.colors.onSurface }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: tile.settings.texts.customFontLine
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeCaption
                    color: AppTheme.colors.onSurfaceVariant
                }
                TextField {
                    objectName: "settingCustomFontName"
                    Layout.fillWidth: true
                    Accessible.name: placeholderText
                    placeholderText: tile.settings.texts.customFontHint
                    text: tile.settings.customFontName
                    onTextEdited: tile.settings.setCustomFontName(text)
                }
            }
        }
    }

    Component {
        id: sliderTile
        ColumnLayout {
            spacing: 0
            SettingRow {
                Layout.fillWidth: true
                icon: tile.icon; title: tile.title; description: tile.description
                Label { objectName: "settingValue_" + tile.key; text: tile.valueText; textFormat: Text.PlainText; color: AppTheme.colors.primary }
            }
            Slider {
                objectName: "settingSlider_" + tile.key
                Layout.fillWidth: true
                enabled: tile.active
                from: tile.from
                to: tile.to
                stepSize: tile.stepSize
                snapMode: Slider.SnapAlways
                value: Number(tile.value)
                ToolTip.visible: pressed
                Accessible.name: ToolTip.text
                ToolTip.text: tile.valueText
                onMoved: {
                    if (tile.tile === "percentSlider")
                        tile.settings.changePercentSetting(tile.key, value)
                    else if (tile.key === "maxCachedRooms")
                        tile.settings.changeMaxCachedRooms(value)
                    else
                        tile.settings.changeLayoutThreshold(tile.key, value)
                }
            }
        }
    }

    Component {
        id: previewTile
        SettingRow {
            icon: tile.icon; title: tile.title; description: tile.description
            AppComboBox {
                objectName: "settingPreviewSize"
                width: 150
                model: tile.labels
                currentIndex: tile.currentIndex
                displayText: tile.currentText
                onActivated: index => {
                    if (tile.settings.selectPreviewSize(index))
                        previewDialog.openWith(Number(tile.value))
                }
            }
            CustomPreviewSizeDialog { id: previewDialog; settings: tile.settings }
        }
    }

    Component {
        id: colorsTile
        ColumnLayout {
            id: colors
            property bool expanded: true
            spacing: AppTheme.spaceS
            SettingRow {
                Layout.fillWidth: true
                icon: tile.icon; title: tile.title; description: tile.description
                ToolButton {
                    objectName: "settingColorsExpand"
                    font.family: MaterialIcons.family
                    font.pixelSize: AppTheme.iconS
                    text: MaterialIcons.expandMore
                    rotation: colors.expanded ? 180 : 0
                    onClicked: colors.expanded = !colors.expanded
                }
            }
            Rectangle { visible: colors.expanded; Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
            Repeater {
                model: colors.expanded ? tile.entries : []
                ItemDelegate {
                    id: colorRow
                    required property var modelData
                    objectName: "settingColor_" + modelData.role
                    Layout.fillWidth: true
                    onClicked: colorDialog.openFor(modelData.role, modelData.name, modelData.color)
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceM
                        Label { Layout.fillWidth: true; text: colorRow.modelData.name; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                        Rectangle {
                            implicitWidth: 32
                            implicitHeight: 32
                            radius: 16
                            border.width: 2
                            border.color: AppTheme.colors.outline
                            color: colorRow.modelData.color ?? "transparent"
                            IconGlyph {
                                anchors.centerIn: parent
                                visible: !colorRow.modelData.color
                                text: MaterialIcons.add
                                size: AppTheme.iconXxs
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                    }
                }
            }
            AppButton {
                objectName: "settingResetColors"
                visible: colors.expanded
                kind: "text"
                text: tile.settings.texts.resetColors
                onClicked: tile.settings.resetCustomColors()
            }
            CustomColorDialog { id: colorDialog; settings: tile.settings }
        }
    }

    Component {
        id: backgroundTile
        ColumnLayout {
            spacing: AppTheme.spaceS
            SettingRow { Layout.fillWidth: true; icon: tile.icon; title: tile.title; description: tile.description }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
            AppButton {
                objectName: "settingSelectBackground"
                kind: "text"
                enabled: !tile.settings.busy
                text: tile.settings.texts.selectBackground
                onClicked: tile.settings.pickBackgroundImage()
            }
            AppButton {
                objectName: "settingClearBackground"
                visible: tile.value !== ""
                kind: "text"
                text: tile.settings.texts.clearBackground
                onClicked: tile.settings.clearBackgroundImage()
            }
            ItemDelegate {
                objectName: "settingThemeFromBackground"
                visible: tile.value !== ""
                enabled: !tile.settings.busy
                Layout.fillWidth: true
                onClicked: tile.settings.generateThemeFromBackground()
                contentItem: ColumnLayout {
                    spacing: AppTheme.spaceXxs
                    Label { text: tile.settings.texts.themeFromBackground; textFormat: Text.PlainText; color: AppTheme.colors.primary }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: tile.settings.texts.themeFromBackgroundLine
                        textFormat: Text.PlainText
                        font.pixelSize: AppTheme.typeCaption
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
            }
        }
    }

    Component {
        id: connectionListTile
        ConnectionListRow { key: tile.key; rowIcon: tile.icon; title: tile.title; description: tile.description }
    }
    Component {
        id: masterPasswordTile
        MasterPasswordCard { icon: tile.icon }
    }
    Component {
        id: biometricTile
        BiometricUnlockRow { icon: tile.icon }
    }
    Component {
        id: lockNowTile
        LockNowRow { rowIcon: tile.icon }
    }
    Component {
        id: storageTile
        StoragePage { router: tile.router }
    }
    Component {
        id: rsaKeysTile
        RsaKeysRow { key: tile.key; rowIcon: tile.icon; title: tile.title; description: tile.description }
    }
    Component {
        id: connectivityTile
        ConnectivityRow {
            key: tile.key; rowIcon: tile.icon; title: tile.title; description: tile.description
            withStatus: tile.key === "connectionStatus"
        }
    }
    Component {
        id: permissionTile
        PermissionStatusPage { router: tile.router; padding: 0; background: null }
    }

    Component {
        id: updateTile
        UpdateCheckTile { }
    }
    Component {
        id: aboutTile
        ItemDelegate {
            objectName: "settingAbout"
            padding: 0
            background: null
            onClicked: if (tile.router) tile.router.push("/about")
            contentItem: SettingRow {
                icon: tile.icon; title: tile.title; description: tile.description
                IconGlyph { text: MaterialIcons.chevronRight; color: AppTheme.colors.onSurfaceVariant }
            }
        }
    }

    // A tile whose page or dialog comes with a later version says so.
    Component {
        id: placeholderTile
        SettingRow {
            objectName: "settingPlaceholder_" + tile.key
            icon: tile.icon; title: tile.title; description: tile.valueText
        }
    }
}
