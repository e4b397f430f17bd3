import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The full-window image viewer: pages through the images, zooms and rotates the shown one, and
// closes with Escape, the close button or a downward drag.
Item {
    id: lightbox
    objectName: "imageLightbox"
    property string url
    property var bytes
    property string heroTag
    property var exif: ({})
    property var images
    property int initialIndex: 0
    // Where the opener's thumbnail stood, in this item's coordinates: the opening grows from it.
    property rect sourceRect
    readonly property alias state: lb
    signal closeRequested()

    focus: true
    Keys.onPressed: event => { event.accepted = lb.handleKey(event.key, event.isAutoRepeat) }

    ImageLightboxState {
        id: lb
        url: lightbox.url
        bytes: lightbox.bytes === undefined || lightbox.bytes === null ? "" : lightbox.bytes
        heroTag: lightbox.heroTag
        exif: lightbox.exif || ({})
        images: lightbox.images
        initialIndex: lightbox.initialIndex
        onCloseRequested: lightbox.closeRequested()
        onPageRequested: i => pager.currentIndex = i
    }
    // The pager reports its page only once it stands on the opened one.
    property bool positioned: false
    Component.onCompleted: {
        lb.open()
        lightbox.forceActiveFocus()
        opening.start()
        Qt.callLater(() => {
            pager.positionViewAtIndex(lb.index, ListView.Beginning)
            pager.currentIndex = lb.index
            lightbox.positioned = true
        })
    }

    // Drag to close: how far the content has been pulled down (after the drag factor).
    property real pull: 0
    readonly property real pullProgress: Math.min(1, pull / Math.max(1, height * 0.4))

    Rectangle {
        objectName: "lightboxBackdrop"
        anchors.fill: parent
        color: "black"
        opacity: 1 - lightbox.pullProgress
    }

    Item {
        id: content
        width: lightbox.width
        height: lightbox.height
        y: lightbox.pull
        scale: 1 - 0.15 * lightbox.pullProgress
        layer.enabled: lightbox.pull > 0
        clip: lightbox.pull > 0

        ListView {
            id: pager
            objectName: "lightboxPager"
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: AppTheme.animationsEnabled ? 280 : 0
            boundsBehavior: Flickable.DragAndOvershootBounds
            interactive: lb.count > 1
            cacheBuffer: 0
            reuseItems: false
            model: lb.count
            onCurrentIndexChanged: if (lightbox.positioned && currentIndex >= 0) lb.pageBecameCurrent(currentIndex)

            delegate: Item {
                id: pageItem
                required property int index
                objectName: "lightboxPage_" + index
                width: pager.width
                height: pager.height
                readonly property var pageData: { lb.revision; return lb.page(index) }
                property int tick: 0
                Connections {
                    target: lb
                    function onTransformChanged(page) { if (page === pageItem.index) pageItem.tick++ }
                }
                readonly property real pageScale: { tick; return lb.scaleOf(index) }
                // A failed load: its reason and a Retry stand on the page, the controls stay.
                readonly property bool failed: picture.status === Image.Error && !ImageFailures.oversized(picture.source)
                property bool reloading: false
                function retry() {
                    reloading = true
                    Qt.callLater(() => { pageItem.reloading = false })
                }
                readonly property real pageRotation: { tick; return lb.rotationOf(index) * 180 / Math.PI }
                onPageScaleChanged: if (pageScale <= 1) { panner.x = 0; panner.y = 0 }

                BlurhashImage {
                    anchors.fill: parent
                    visible: MediaErrorInfo.isBlurhash(pageItem.pageData.blurhash) && picture.status !== Image.Ready
                    hash: visible ? pageItem.pageData.blurhash : ""
                    fillMode: Image.PreserveAspectFit
                    backgroundColor: "black"
                }
                Image {
                    objectName: "lightboxThumbnail"
                    anchors.fill: parent
                    asynchronous: true
                    source: picture.status === Image.Ready ? "" : pageItem.pageData.thumbnail
                    fillMode: Image.PreserveAspectFit
                    opacity: status === Image.Ready ? 1 : 0
                    Behavior on opacity {
                        enabled: AppTheme.animationsEnabled
                        NumberAnimation { duration: 150 }
                    }
                }
                Item {
                    id: panner
                    width: parent.width
                    height: parent.height
                    Image {
                        id: picture
                        objectName: "lightboxImage"
                        anchors.fill: parent
                        asynchronous: true
                        cache: false
                        // Only the shown page and its neighbours hold a full-size decode.
                        source: Math.abs(pageItem.index - lb.index) <= 1 && !pageItem.reloading
                                ? pageItem.pageData.source : ""
                        sourceSize.width: Math.round(pageItem.width * Screen.devicePixelRatio * 2)
                        sourceSize.height: Math.round(pageItem.height * Screen.devicePixelRatio * 2)
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        scale: pageItem.pageScale
                        rotation: pageItem.pageRotation
                        onStatusChanged: if (status === Image.Ready && !lb.scaleKnown(pageItem.index))
                                             lb.reportScale(pageItem.index, 1)
                    }
                    DragHandler {
                        objectName: "lightboxPan"
                        enabled: pageItem.pageScale > 1
                    }
                }
                BusyIndicator {
                    objectName: "lightboxSpinner"
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    running: pageItem.pageData.waiting || picture.status === Image.Loading
                    visible: running
                }
                MediaErrorView {
                    objectName: "lightboxError"
                    anchors.fill: parent
                    visible: pageItem.failed
                    blurhash: pageItem.pageData.blurhash
                    error: picture.status === Image.Error ? ImageFailures.errorOf(picture.source) : ""
                    fit: Image.PreserveAspectCrop
                }
                ColumnLayout {
                    visible: pageItem.failed
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.verticalCenter
                    anchors.topMargin: AppTheme.spaceXxl
                    width: Math.min(parent.width - 2 * AppTheme.spaceL, 420)
                    spacing: AppTheme.spaceS
                    Label {
                        objectName: "lightboxErrorText"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: {
                            const why = pageItem.failed ? String(ImageFailures.errorOf(picture.source) || "") : ""
                            return why !== "" ? lb.texts.loadFailed + ": " + why : lb.texts.loadFailed
                        }
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: "white"
                        style: Text.Outline
                        styleColor: "#99000000"
                        font.pixelSize: AppTheme.typeBody
                    }
                    AppButton {
                        objectName: "lightboxRetry"
                        Layout.alignment: Qt.AlignHCenter
                        kind: "filled"
                        text: lb.texts.retry
                        leadingIcon: MaterialIcons.refresh
                        onClicked: pageItem.retry()
                    }
                }
                AppButton {
                    objectName: "lightboxLoad"
                    anchors.centerIn: parent
                    visible: pageItem.pageData.needsTap
                    kind: "filled"
                    text: lb.texts.loadImage
                    onClicked: lb.loadAnyway(pageItem.index)
                }
                PinchHandler {
                    id: pinch
                    target: null
                    property real startScale: 1
                    onActiveChanged: if (active) startScale = lb.scaleOf(pageItem.index)
                    onActiveScaleChanged: if (active) lb.reportScale(pageItem.index,
                        Math.max(0.9, Math.min(3 * pageItem.coverFactor, startScale * activeScale)))
                }
                // Covering the page is this many times fitting inside it.
                readonly property real coverFactor: picture.implicitWidth > 0 && picture.implicitHeight > 0
                    ? Math.max(width / height / (picture.implicitWidth / picture.implicitHeight),
                               (picture.implicitWidth / picture.implicitHeight) / (width / height)) : 1
                TapHandler {
                    objectName: "lightboxTap"
                    onSingleTapped: lb.toggleControls()
                    onDoubleTapped: lb.reportScale(pageItem.index, pageItem.pageScale > 1.001 ? 1 : 2)
                }
                WheelHandler {
                    objectName: "lightboxWheel"
                    target: null
                    // A positive step of this view is a wheel turned away from the user (zoom in).
                    onWheel: event => lb.onPointerScroll(-event.angleDelta.y)
                }
            }
        }
    }

    DragHandler {
        id: dismissDrag
        objectName: "lightboxDismissDrag"
        target: null
        xAxis.enabled: false
        enabled: lb.dragToCloseEnabled
        onTranslationChanged: if (active) lightbox.pull = Math.max(0, translation.y * 0.7)
        onActiveChanged: {
            if (active)
                return
            if (lb.releasesToClose(lightbox.pull, lightbox.height)) {
                lb.requestClose()
            } else {
                springBack.from = lightbox.pull
                springBack.start()
            }
        }
    }
    NumberAnimation {
        id: springBack
        target: lightbox
        property: "pull"
        to: 0
        duration: AppTheme.animationsEnabled ? 200 : 0
        easing.type: Easing.OutCubic
    }
    // Qt Quick has no shared-element transition: the opening grows and fades in from the
    // opener's thumbnail instead.
    ParallelAnimation {
        id: opening
        NumberAnimation {
            target: content
            property: "opacity"
            from: lightbox.heroTag.length > 0 ? 0 : 1
            to: 1
            duration: AppTheme.animationsEnabled ? 220 : 0
        }
        NumberAnimation {
            target: content
            property: "scale"
            from: lightbox.heroTag.length > 0 && lightbox.sourceRect.width > 0
                  ? Math.min(1, lightbox.sourceRect.width / Math.max(1, lightbox.width)) : 1
            to: 1
            duration: AppTheme.animationsEnabled ? 220 : 0
            easing.type: Easing.OutCubic
        }
    }

    component BarButton: ToolButton {
        id: barButton
        property string glyph
        property string tip
        ToolTip.visible: hovered && tip.length > 0
        Accessible.name: ToolTip.text
        ToolTip.text: tip
        contentItem: IconGlyph {
            text: barButton.glyph
            color: barButton.enabled ? "white" : "#61FFFFFF"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Item {
        id: controls
        objectName: "lightboxControls"
        anchors.fill: parent
        // Never hidden over a failed picture: its close must stay in sight.
        readonly property bool shown: lb.controlsVisible || controls.pageFailed(pager.currentItem)
        // The pager types currentItem as a plain Item; its page's own property is read here.
        function pageFailed(page) { return page !== null && page.failed === true }
        opacity: shown ? 1 : 0
        visible: opacity > 0
        enabled: shown
        Behavior on opacity {
            enabled: AppTheme.animationsEnabled
            NumberAnimation { duration: 180 }
        }

        Rectangle {
            id: topBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: topRow.implicitHeight + 2 * AppTheme.spaceS
            gradient: Gradient {
                GradientStop { position: 0; color: "#A6000000" }
                GradientStop { position: 1; color: "transparent" }
            }
            RowLayout {
                id: topRow
                anchors.fill: parent
                anchors.margins: AppTheme.spaceS
                spacing: AppTheme.spaceS
                BarButton {
                    objectName: "lightboxClose"
                    glyph: MaterialIcons.windowClose
                    tip: lb.texts.close
                    onClicked: lb.requestClose()
                }
                Label {
                    objectName: "lightboxTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: lb.title
                    textFormat: Text.PlainText
                    color: "white"
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.typeBodyLarge
                }
                Label {
                    objectName: "lightboxCounter"
                    visible: lb.count > 1
                    text: lb.counterText
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: AppTheme.typeBody
                }
                BarButton {
                    id: menuButton
                    objectName: "lightboxMenuButton"
                    glyph: MaterialIcons.moreVert
                    tip: lb.texts.menu
                    onClicked: menu.open()
                    Menu {
                        id: menu
                        objectName: "lightboxMenu"
                        y: menuButton.height
                        Repeater {
                            model: lb.contextMenu()
                            delegate: MenuItem {
                                required property var modelData
                                objectName: "lightboxMenu_" + modelData.value
                                text: modelData.text
                                onTriggered: lb.runMenuAction(modelData.value)
                            }
                        }
                    }
                }
            }
        }

        BarButton {
            objectName: "lightboxPrevious"
            visible: lb.count > 1
            enabled: lb.hasPrevious
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.spaceS
            anchors.verticalCenter: parent.verticalCenter
            glyph: MaterialIcons.chevronLeft
            tip: lb.texts.previous
            onClicked: lb.goToPage(lb.index - 1)
        }
        BarButton {
            objectName: "lightboxNext"
            visible: lb.count > 1
            enabled: lb.hasNext
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spaceS
            anchors.verticalCenter: parent.verticalCenter
            glyph: MaterialIcons.chevronRight
            tip: lb.texts.next
            onClicked: lb.goToPage(lb.index + 1)
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: bottomRow.implicitHeight + 2 * AppTheme.spaceM
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "#A6000000" }
            }
            RowLayout {
                id: bottomRow
                anchors.centerIn: parent
                spacing: AppTheme.spaceXs
                BarButton {
                    objectName: "lightboxZoomOut"
                    glyph: MaterialIcons.zoomOut
                    tip: lb.texts.zoomOut
                    onClicked: lb.zoomBy(0.8)
                }
                BarButton {
                    objectName: "lightboxZoomIn"
                    glyph: MaterialIcons.zoomIn
                    tip: lb.texts.zoomIn
                    onClicked: lb.zoomBy(1.25)
                }
                Item { implicitWidth: AppTheme.spaceL }
                BarButton {
                    objectName: "lightboxRotateLeft"
                    glyph: MaterialIcons.rotateLeft
                    tip: lb.texts.rotateLeft
                    onClicked: lb.rotateBy(-1)
                }
                BarButton {
                    objectName: "lightboxRotateRight"
                    glyph: MaterialIcons.rotateRight
                    tip: lb.texts.rotateRight
                    onClicked: lb.rotateBy(1)
                }
                BarButton {
                    objectName: "lightboxExifToggle"
                    visible: lb.hasExif
                    glyph: lb.showExif ? MaterialIcons.info : MaterialIcons.infoOutline
                    tip: lb.texts.viewExif
                    onClicked: lb.toggleExif()
                }
                BarButton {
                    objectName: "lightboxThumbnailToggle"
                    visible: lb.thumbnailToggleVisible
                    glyph: MaterialIcons.hd
                    tip: lb.showOriginal ? lb.texts.viewThumbnail : lb.texts.viewOriginal
                    onClicked: lb.toggleOriginal()
                }
            }
        }
    }

    ExifInfoPanel {
        objectName: "lightboxExif"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: lb.controlsVisible ? 88 : 24
        Behavior on anchors.bottomMargin {
            enabled: AppTheme.animationsEnabled
            NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
        }
        visible: lb.showExif && lb.hasExif
        exif: lb.exif
    }

    Rectangle {
        objectName: "lightboxMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 140
        visible: lb.message.length > 0
        radius: AppTheme.radiusS
        color: "#E6303030"
        implicitWidth: messageText.implicitWidth + 2 * AppTheme.spaceL
        implicitHeight: messageText.implicitHeight + 2 * AppTheme.spaceM
        Label {
            id: messageText
            anchors.centerIn: parent
            text: lb.message
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: AppTheme.typeBody
        }
    }
}
