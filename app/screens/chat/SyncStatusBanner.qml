import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme

// One line under the chat header while a room's history syncs: it unrolls downward and fades in,
// cross-fades each new text, and rolls back up when the sync is over.
Item {
    id: banner
    objectName: "syncStatusBanner"

    property bool shown: false
    property string text: ""

    readonly property bool showText: shown && text.length > 0
    // The text on screen; empty while none is shown.
    readonly property string displayedText: showText ? (content.front === 0 ? first.text : second.text) : ""

    // 0 hidden, 1 shown; started forward on creation when shown.
    property real progress: 0
    readonly property real eased: {
        const t = Math.max(0, Math.min(1, progress));
        return 1 - Math.pow(1 - t, 3);
    }
    Behavior on progress {
        enabled: AppTheme.animationsEnabled
        NumberAnimation { duration: 280 }
    }
    Component.onCompleted: progress = shown ? 1 : 0
    onShownChanged: progress = shown ? 1 : 0

    implicitWidth: parent ? parent.width : content.implicitWidth
    implicitHeight: strip.height * eased
    visible: shown || progress > 0
    clip: true

    Rectangle {
        id: strip
        objectName: "syncStatusStrip"
        width: banner.width
        height: content.height
        opacity: banner.eased
        color: Qt.rgba(AppTheme.colors.surface.r, AppTheme.colors.surface.g, AppTheme.colors.surface.b, 0.92)

        Item {
            id: content
            width: parent.width
            // Which of the two labels holds the current text.
            property int front: 0
            height: banner.showText ? (front === 0 ? first.implicitHeight : second.implicitHeight) : 0
            Behavior on height {
                enabled: AppTheme.animationsEnabled
                NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
            }
            clip: true

            function place(value) {
                const label = front === 0 ? first : second
                if (label.text === value)
                    return
                if (label.text.length === 0) {
                    label.text = value // nothing to fade from
                    return
                }
                const back = front === 0 ? second : first
                back.text = value
                front = front === 0 ? 1 : 0
            }
            Connections {
                target: banner
                function onTextChanged() { if (banner.text.length > 0) content.place(banner.text) }
            }
            Component.onCompleted: first.text = banner.text

            component BannerLine: Label {
                width: content.width
                leftPadding: AppTheme.spaceL
                rightPadding: AppTheme.spaceL
                topPadding: 5
                bottomPadding: 6
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppTheme.typeSmall
                font.weight: Font.Medium
                font.letterSpacing: 0.1
                lineHeight: 1.2
                color: AppTheme.colors.onSurfaceVariant
            }
            BannerLine {
                id: first
                objectName: "syncStatusText0"
                opacity: banner.showText && content.front === 0 ? 1 : 0
                Behavior on opacity {
                    enabled: AppTheme.animationsEnabled
                    NumberAnimation { duration: 200; easing.type: first.opacity < 0.5 ? Easing.OutCubic : Easing.InCubic }
                }
            }
            BannerLine {
                id: second
                objectName: "syncStatusText1"
                opacity: banner.showText && content.front === 1 ? 1 : 0
                Behavior on opacity {
                    enabled: AppTheme.animationsEnabled
                    NumberAnimation { duration: 200; easing.type: second.opacity < 0.5 ? Easing.OutCubic : Easing.InCubic }
                }
            }
        }
    }
}
