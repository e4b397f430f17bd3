import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One video in place: a poster with a play button until the user starts it, then the video with
// desktop controls, or the error panel when playback fails.
Item {
    id: view
    objectName: "videoPlayerView"
    property alias url: video.url
    property alias madeHere: video.madeHere
    // The message shown, in a list that recycles its rows: a playing video stays with it.
    property alias keepKey: video.keepKey
    property real aspectRatio: 16 / 9
    property string posterUrl
    // Once, the first time playback starts in this view.
    signal firstPlay()
    readonly property VideoViewState state: video

    implicitWidth: 480
    implicitHeight: implicitWidth / aspectRatio

    VideoViewState {
        id: video
        onFirstPlay: view.firstPlay()
    }

    // Hidden or in the tray: playback pauses and does not resume by itself.
    readonly property bool windowShown: Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
    onWindowShownChanged: if (!windowShown) video.pause()

    VideoErrorPanel {
        anchors.fill: parent
        visible: video.hasError
        errorText: video.errorText !== "" ? video.errorText : (video.texts.unknown ?? "")
        aspectRatio: view.aspectRatio
        texts: video.texts
        onRetry: video.retry()
        onCopy: video.copyError()
    }

    Rectangle {
        id: poster
        objectName: "videoPoster"
        anchors.fill: parent
        visible: !video.hasError && video.player === null
        color: "black"
        Image {
            anchors.fill: parent
            visible: view.posterUrl !== ""
            source: view.posterUrl
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        Rectangle {
            anchors.fill: parent
            visible: view.posterUrl !== ""
            color: Qt.rgba(0, 0, 0, 0.38)
        }
        BusyIndicator {
            objectName: "videoSpinner"
            anchors.centerIn: parent
            visible: video.initializing
            running: visible
        }
        RoundButton {
            objectName: "videoPlayButton"
            anchors.centerIn: parent
            visible: !video.initializing
            highlighted: true
            implicitWidth: 40 + 2 * AppTheme.spaceM
            implicitHeight: implicitWidth
            ToolTip.visible: hovered
            Accessible.name: ToolTip.text
            ToolTip.text: video.texts.tapToPlay ?? ""
            contentItem: IconGlyph {
                text: MaterialIcons.playArrow
                size: AppTheme.space4xl
                color: AppTheme.colors.onPrimary
                horizontalAlignment: Text.AlignHCenter
            }
            onClicked: video.start()
        }
    }

    Rectangle {
        id: stage
        objectName: "videoStage"
        anchors.fill: parent
        visible: !video.hasError && video.player !== null
        color: "black"
        property bool fullscreen: false

        MpvVideoSurface {
            id: surface
            objectName: "videoSurface"
            anchors.centerIn: parent
            // Contain: the largest box of the video's ratio inside the stage.
            width: Math.min(parent.width, parent.height * view.aspectRatio)
            height: width / view.aspectRatio
            player: stage.visible ? video.player : null
            smooth: true
        }

        MouseArea {
            id: pointer
            anchors.fill: parent
            hoverEnabled: true
            onPositionChanged: controls.wake()
            onClicked: { video.playOrPause(); controls.wake() }
        }

        Item {
            id: controls
            objectName: "videoControls"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 56 + 36
            property bool awake: true
            opacity: awake || !video.isPlaying ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { enabled: AppTheme.animationsEnabled; NumberAnimation { duration: 150 } }
            function wake() { awake = true; hideTimer.restart() }
            Timer { id: hideTimer; interval: 3000; onTriggered: controls.awake = false }

            Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.35) }

            Slider {
                id: seekBar
                objectName: "videoSeekBar"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 36
                from: 0
                to: Math.max(1, video.duration)
                value: pressed ? value : video.position
                hoverEnabled: true
                onPressedChanged: if (!pressed) video.seek(value)
                background: Item {
                    x: seekBar.leftPadding
                    y: seekBar.topPadding + seekBar.availableHeight / 2 - height / 2
                    width: seekBar.availableWidth
                    height: seekBar.hovered ? 5.6 : 3.2
                    Rectangle { anchors.fill: parent; color: AppTheme.colors.primary; opacity: 0.3 }
                    Rectangle {
                        width: parent.width * Math.min(1, video.buffered / Math.max(1, video.duration))
                        height: parent.height
                        color: AppTheme.colors.primary
                        opacity: 0.5
                    }
                    Rectangle { width: seekBar.visualPosition * parent.width; height: parent.height; color: AppTheme.colors.primary }
                }
                handle: Rectangle {
                    x: seekBar.leftPadding + seekBar.visualPosition * (seekBar.availableWidth - width)
                    y: seekBar.topPadding + seekBar.availableHeight / 2 - height / 2
                    implicitWidth: 12
                    implicitHeight: 12
                    radius: 6
                    color: AppTheme.colors.primary
                }
            }

            RowLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: AppTheme.spaceS
                anchors.rightMargin: AppTheme.spaceS
                height: 56
                spacing: AppTheme.spaceS
                ToolButton {
                    objectName: "videoPlayPauseButton"
                    contentItem: IconGlyph { text: video.isPlaying ? MaterialIcons.pause : MaterialIcons.playArrow; size: 28; color: "white" }
                    onClicked: video.playOrPause()
                }
                ToolButton {
                    objectName: "videoMuteButton"
                    contentItem: IconGlyph { text: volume.value > 0 ? MaterialIcons.volumeUp : MaterialIcons.volumeOff; size: 28; color: "white" }
                    onClicked: volume.value = volume.value > 0 ? 0 : 100
                }
                Slider {
                    id: volume
                    objectName: "videoVolume"
                    Layout.preferredWidth: 96
                    from: 0
                    to: 100
                    value: 100
                    onMoved: video.setVolume(value)
                    onValueChanged: video.setVolume(value)
                    background: Rectangle {
                        x: volume.leftPadding
                        y: volume.topPadding + volume.availableHeight / 2 - height / 2
                        width: volume.availableWidth
                        height: 3
                        color: Qt.rgba(1, 1, 1, 0.4)
                        Rectangle { width: volume.visualPosition * parent.width; height: parent.height; color: "white" }
                    }
                    handle: Rectangle {
                        x: volume.leftPadding + volume.visualPosition * (volume.availableWidth - width)
                        y: volume.topPadding + volume.availableHeight / 2 - height / 2
                        implicitWidth: 12
                        implicitHeight: 12
                        radius: 6
                        color: "white"
                    }
                }
                Label {
                    objectName: "videoPosition"
                    text: video.positionText
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: AppTheme.typeCaption
                }
                Item { Layout.fillWidth: true }
                ToolButton {
                    objectName: "videoFullscreenButton"
                    contentItem: IconGlyph { text: stage.fullscreen ? MaterialIcons.fullscreenExit : MaterialIcons.fullscreen; size: 28; color: "white" }
                    onClicked: stage.toggleFullscreen()
                }
            }
        }

        // Fullscreen: the stage covers the whole window, which goes full screen; back where it was after.
        property var windowVisibilityBefore
        function toggleFullscreen() {
            const win = Window.window
            if (!win)
                return
            if (!fullscreen) {
                windowVisibilityBefore = win.visibility
                stage.parent = win.contentItem
                fullscreen = true
                win.showFullScreen()
            } else {
                stage.parent = view
                fullscreen = false
                if (windowVisibilityBefore === Window.Maximized) win.showMaximized(); else win.showNormal()
            }
        }
        Keys.onEscapePressed: if (fullscreen) toggleFullscreen()
    }
}
