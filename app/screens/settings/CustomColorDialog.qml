import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.settings

// Picks the colour of one custom theme role: a saturation and value area with hue and alpha sliders.
Dialog {
    id: dialog
    objectName: "customColorDialog"
    property AppSettingsState settings
    property string role
    property bool hasColor: false
    property real hue: 0
    property real saturation: 1
    property real brightness: 1
    readonly property color picked: Qt.hsva(hue, saturation, brightness, alpha.value)

    function openFor(roleKey, name, current) {
        role = roleKey
        title = name
        hasColor = !!current
        const start = current ? current : AppTheme.colors.primary
        hue = Math.max(0, start.hsvHue)
        saturation = start.hsvSaturation
        brightness = start.hsvValue
        alpha.value = start.a
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.current.raisedSurface
    background: Rectangle { radius: AppTheme.dialogRadius; color: AppTheme.current.raisedSurface }
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: ColumnLayout {
        spacing: AppTheme.spaceS
        Rectangle {
            id: area
            objectName: "customColorArea"
            Layout.preferredWidth: 300
            Layout.preferredHeight: 240
            color: Qt.hsva(dialog.hue, 1, 1, 1)
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "white" }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: "black" }
                }
            }
            Rectangle {
                x: dialog.saturation * area.width - width / 2
                y: (1 - dialog.brightness) * area.height - height / 2
                width: 14
                height: 14
                radius: 7
                color: "transparent"
                border.width: 2
                border.color: "white"
            }
            MouseArea {
                anchors.fill: parent
                function pick(mouse) {
                    dialog.saturation = Math.min(1, Math.max(0, mouse.x / width))
                    dialog.brightness = 1 - Math.min(1, Math.max(0, mouse.y / height))
                }
                onPressed: mouse => pick(mouse)
                onPositionChanged: mouse => pick(mouse)
            }
        }
        Slider {
            objectName: "customColorHue"
            Layout.preferredWidth: 300
            from: 0
            to: 1
            value: dialog.hue
            onMoved: dialog.hue = value
        }
        Slider {
            id: alpha
            objectName: "customColorAlpha"
            Layout.preferredWidth: 300
            from: 0
            to: 1
            value: 1
        }
        Rectangle {
            Layout.preferredWidth: 300
            implicitHeight: 24
            radius: AppTheme.radiusS
            color: dialog.picked
            border.width: 1
            border.color: AppTheme.colors.outline
        }
    }
    footer: DialogButtonBox {
        AppButton {
            kind: "text"
            text: dialog.settings ? dialog.settings.texts.cancel : ""
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "customColorClear"
            visible: dialog.hasColor
            kind: "text"
            text: dialog.settings ? dialog.settings.texts.clear : ""
            onClicked: {
                dialog.settings.clearCustomColor(dialog.role)
                dialog.close()
            }
        }
        AppButton {
            objectName: "customColorConfirm"
            kind: "text"
            text: dialog.settings ? dialog.settings.texts.confirm : ""
            onClicked: {
                dialog.settings.setCustomColor(dialog.role, dialog.picked)
                dialog.close()
            }
        }
    }
}
