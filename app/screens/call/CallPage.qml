import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.services.realtime
import Pellmar.screens.call

// The full-window page of a call with one peer: nothing, ringing, the running call or its end.
Page {
    id: page
    objectName: "callPage"
    property var router: null
    property var args: ({})
    readonly property alias callState: callState
    readonly property var texts: callState.texts
    readonly property color redColor: "#E53935"
    readonly property color greenColor: "#43A047"

    background: Rectangle { color: "black" }

    CallPageState {
        id: callState
        peerUid: page.args.peerUid !== undefined ? page.args.peerUid : 0
        onCamerasListed: cameras => {
            cameraList.model = cameras
            cameraSheet.open()
        }
    }
    Component.onDestruction: callState.dispose()

    function leave() {
        if (page.router)
            page.router.pop()
    }

    // Nothing to show.
    ColumnLayout {
        objectName: "noActiveCallView"
        visible: callState.view === "none"
        anchors.centerIn: parent
        spacing: AppTheme.spaceL
        IconGlyph {
            Layout.alignment: Qt.AlignHCenter
            text: MaterialIcons.callEnd
            size: AppTheme.icon4xl
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: page.texts.noCall
            textFormat: Text.PlainText
            color: "white"
        }
        AppButton {
            objectName: "noCallClose"
            Layout.alignment: Qt.AlignHCenter
            kind: "filled"
            text: page.texts.close
            onClicked: page.leave()
        }
    }

    // Ringing.
    ColumnLayout {
        objectName: "incomingCallView"
        visible: callState.view === "incoming"
        anchors.centerIn: parent
        spacing: AppTheme.spaceL
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 2 * AppTheme.space5xl
            height: width
            radius: width / 2
            color: AppTheme.colors.primaryContainer
            Label {
                anchors.centerIn: parent
                text: callState.initial
                textFormat: Text.PlainText
                color: AppTheme.colors.onPrimaryContainer
                font.pixelSize: AppTheme.typeDisplay
            }
        }
        Label {
            objectName: "incomingName"
            Layout.alignment: Qt.AlignHCenter
            text: callState.displayName
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: AppTheme.typeHeadlineSmall
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: page.texts.incoming
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: AppTheme.space4xl
            CallControlButton {
                objectName: "declineButton"
                icon: MaterialIcons.callEnd
                label: page.texts.decline
                color: page.redColor
                onPressed: CallService.declineCall()
            }
            CallControlButton {
                objectName: "acceptButton"
                icon: MaterialIcons.videocam
                label: page.texts.accept
                color: page.greenColor
                onPressed: CallService.accept()
            }
        }
    }

    // The running call.
    Item {
        objectName: "activeCallView"
        visible: callState.view === "active"
        anchors.fill: parent

        CallVideoView {
            objectName: "remoteVideo"
            anchors.fill: parent
            visible: CallService.hasRemoteStream
            feed: CallService.remoteVideo
        }
        Rectangle {
            objectName: "callPeerAvatar"
            anchors.fill: parent
            visible: !CallService.hasRemoteStream
            color: "#121212"
            Column {
                anchors.centerIn: parent
                spacing: AppTheme.spaceM
                UserAvatar {
                    anchors.horizontalCenter: parent.horizontalCenter
                    avatarRadius: 26
                    url: callState.avatarUrl
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: callState.peerName
                    textFormat: Text.PlainText
                    color: "white"
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.45) }
                GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.1) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.6) }
            }
        }
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: AppTheme.spaceL
            spacing: AppTheme.spaceM
            RowLayout {
                id: topRow
                Layout.fillWidth: true
                spacing: AppTheme.spaceM
                ToolButton {
                    objectName: "topHangUp"
                    text: MaterialIcons.arrowBack
                    font.family: MaterialIcons.family
                    Material.foreground: "white"
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: page.texts.hangUp
                    onClicked: CallService.hangUp()
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spaceXxs
                    Label {
                        Layout.fillWidth: true
                        text: callState.peerName
                        textFormat: Text.PlainText
                        color: "white"
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "callStatus"
                        text: callState.statusText
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                }
            }
            Item { Layout.fillHeight: true }
            Label {
                objectName: "waitingLine"
                Layout.alignment: Qt.AlignHCenter
                visible: callState.waiting
                text: page.texts.waiting
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: parent.width
                implicitWidth: controls.implicitWidth + 2 * AppTheme.spaceL
                implicitHeight: controls.implicitHeight + 2 * AppTheme.spaceM
                radius: AppTheme.radiusXl
                color: Qt.rgba(0, 0, 0, 0.45)
                border.color: Qt.rgba(1, 1, 1, 0.12)
                Flow {
                    id: controls
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, page.width - 4 * AppTheme.spaceL)
                    spacing: AppTheme.spaceXl
                    CallControlButton {
                        objectName: "muteButton"
                        icon: CallService.microphoneEnabled ? MaterialIcons.mic : MaterialIcons.micOff
                        label: CallService.microphoneEnabled ? page.texts.mute : page.texts.unmute
                        color: CallService.microphoneEnabled ? "white" : Qt.rgba(1, 1, 1, 0.7)
                        toggled: !CallService.microphoneEnabled
                        onPressed: CallService.toggleMute()
                    }
                    CallControlButton {
                        objectName: "cameraButton"
                        icon: CallService.cameraEnabled ? MaterialIcons.videocam : MaterialIcons.videocamOff
                        label: CallService.cameraEnabled ? page.texts.cameraOff : page.texts.cameraOn
                        color: CallService.cameraEnabled ? "white" : Qt.rgba(1, 1, 1, 0.7)
                        toggled: !CallService.cameraEnabled
                        onPressed: CallService.toggleCamera()
                    }
                    CallControlButton {
                        objectName: "switchCameraButton"
                        icon: MaterialIcons.camera
                        label: page.texts.switchCamera
                        onPressed: callState.pickCamera()
                    }
                    CallControlButton {
                        objectName: "hangUpButton"
                        icon: MaterialIcons.callEnd
                        label: page.texts.hangUp
                        color: page.redColor
                        onPressed: CallService.hangUp()
                    }
                }
            }
        }
        Rectangle {
            objectName: "localPreview"
            visible: CallService.hasSession
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: AppTheme.spaceL
            anchors.topMargin: AppTheme.spaceL + topRow.height + AppTheme.spaceM
            width: 112
            height: 199
            radius: AppTheme.radiusM
            color: "black"
            border.color: Qt.rgba(1, 1, 1, 0.3)
            clip: true
            CallVideoView {
                anchors.fill: parent
                anchors.margins: 1
                feed: CallService.localVideo
            }
        }
    }

    // The end of a call.
    Rectangle {
        objectName: "callEndedView"
        visible: callState.view === "ended"
        anchors.fill: parent
        color: "#121212"
        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * AppTheme.spaceXxl, 360)
            spacing: AppTheme.spaceL
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: AppTheme.icon4xl + AppTheme.spaceXxl
                height: width
                radius: width / 2
                color: "#2A2A2A"
                IconGlyph {
                    anchors.centerIn: parent
                    text: MaterialIcons.callEnd
                    size: AppTheme.iconXl
                    color: "white"
                }
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: callState.displayName
                textFormat: Text.PlainText
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppTheme.typeTitle
            }
            Label {
                objectName: "endText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: callState.endText
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: AppTheme.spaceL
                AppButton {
                    objectName: "retryButton"
                    leadingIcon: MaterialIcons.refresh
                    text: page.texts.retry
                    onClicked: CallService.retry()
                }
                AppButton {
                    objectName: "endedClose"
                    leadingIcon: MaterialIcons.windowClose
                    text: page.texts.close
                    onClicked: {
                        callState.closeEnded()
                        page.leave()
                    }
                }
            }
        }
    }

    // The camera picker.
    Drawer {
        id: cameraSheet
        objectName: "cameraSheet"
        edge: Qt.BottomEdge
        width: page.width
        height: Math.min(page.height / 2, cameraList.contentHeight + 2 * AppTheme.spaceL)
        ListView {
            id: cameraList
            anchors.fill: parent
            anchors.margins: AppTheme.spaceS
            delegate: ItemDelegate {
                required property var modelData
                objectName: "cameraRow"
                width: ListView.view.width
                text: modelData.label
                icon.source: ""
                onClicked: {
                    cameraSheet.close()
                    callState.chooseCamera(modelData.deviceId)
                }
            }
        }
    }
}
