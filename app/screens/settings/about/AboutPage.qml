import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.settings

// Who the app is: name, version and build, the application information, the links, the licences
// and the easter egg behind the logo and the name.
Page {
    id: page
    objectName: "aboutPage"
    property AppRouter router
    property var args: ({})
    property string location
    property AboutState about: AboutState { }
    readonly property var texts: about.texts

    background: Rectangle { color: AppTheme.current.pageBackground }
    Component.onCompleted: about.start()

    header: ToolBar {
        height: AppTheme.appBarHeight
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            spacing: AppTheme.spaceS
            PageBackButton {
                objectName: "aboutBack"
                text: ""
                visible: page.router !== null
                onClicked: {
                    if (!page.router.pop())
                        page.router.go("/")
                }
            }
            Label {
                objectName: "aboutTitle"
                Layout.fillWidth: true
                Layout.leftMargin: page.router ? 0 : AppTheme.spaceL
                text: page.texts.title
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeTitle
                font.weight: Font.DemiBold
                color: AppTheme.colors.onSurface
            }
        }
    }

    BusyIndicator {
        objectName: "aboutLoading"
        anchors.centerIn: parent
        visible: page.about.loading
        running: visible
    }

    ErrorStateView {
        objectName: "aboutError"
        anchors.fill: parent
        visible: !page.about.loading && page.about.loadFailed
        message: page.texts.loadFailed
        detail: page.texts.tryLater
        retryLabel: page.texts.retry
        onRetry: page.about.loadPackageInfo()
    }

    Flickable {
        id: scroller
        objectName: "aboutContent"
        anchors.fill: parent
        visible: !page.about.loading && !page.about.loadFailed
        contentHeight: content.implicitHeight + AppTheme.spaceL * 2
        clip: true
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: content
            objectName: "aboutColumn"
            width: Math.min(540, scroller.width - 2 * AppTheme.spaceL)
            x: (scroller.width - width) / 2
            y: AppTheme.spaceL
            spacing: AppTheme.spaceL

            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 100
                implicitHeight: 100
                Rectangle {
                    anchors.fill: parent
                    radius: 50
                    color: Qt.rgba(AppTheme.colors.primary.r, AppTheme.colors.primary.g, AppTheme.colors.primary.b, 0.1)
                }
                RoundImage {
                    id: logo
                    objectName: "aboutLogo"
                    anchors.centerIn: parent
                    width: 80
                    height: 80
                    source: "qrc:/Pellmar/assets/logo.png"
                    MouseArea { anchors.fill: parent; onClicked: page.about.logoTapped() }
                }
                NumberAnimation {
                    id: logoTurn
                    target: logo; property: "rotation"; from: 0; to: 360
                    duration: AppTheme.animationsEnabled ? 500 : 0
                    easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                }
            }

            Label {
                id: nameLabel
                objectName: "aboutAppName"
                property real shake: 0
                Layout.alignment: Qt.AlignHCenter
                text: page.about.appName
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeHeadline
                font.weight: Font.Bold
                color: AppTheme.colors.onSurface
                transform: Translate { x: Math.sin(nameLabel.shake * 4 * Math.PI) * 10 * (1 - nameLabel.shake) }
                MouseArea { anchors.fill: parent; onClicked: page.about.titleTapped() }
                NumberAnimation {
                    id: titleShake
                    target: nameLabel; property: "shake"; from: 0; to: 1
                    duration: AppTheme.animationsEnabled ? 500 : 0
                    easing.type: Easing.OutElastic; easing.period: 0.4
                }
            }

            Label {
                objectName: "aboutVersionLine"
                Layout.alignment: Qt.AlignHCenter
                text: page.about.versionLine
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }

            Rectangle {
                objectName: "easterEggCard"
                visible: page.about.tapCount > 0
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(300, content.width)
                implicitHeight: eggColumn.implicitHeight + 2 * AppTheme.spaceM
                radius: AppTheme.radiusM
                color: page.about.topLevel ? AppTheme.colors.primaryContainer : AppTheme.current.cardColor
                ColumnLayout {
                    id: eggColumn
                    x: AppTheme.spaceM
                    y: AppTheme.spaceM
                    width: parent.width - 2 * AppTheme.spaceM
                    spacing: AppTheme.spaceS
                    RowLayout {
                        visible: page.about.topLevel
                        Layout.fillWidth: true
                        IconGlyph { text: MaterialIcons.stars; color: AppTheme.colors.onPrimaryContainer }
                        Label {
                            objectName: "easterEggTopLevel"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: page.about.nextLevelText
                            textFormat: Text.PlainText
                            font.weight: Font.Bold
                            color: AppTheme.colors.onPrimaryContainer
                        }
                    }
                    RowLayout {
                        visible: !page.about.topLevel
                        Layout.fillWidth: true
                        Label {
                            objectName: "easterEggHead"
                            Layout.fillWidth: true
                            text: page.about.headLine
                            textFormat: Text.PlainText
                            font.weight: Font.Bold
                            font.pixelSize: AppTheme.typeCaption
                            wrapMode: Text.Wrap
                        }
                        Label {
                            objectName: "easterEggNext"
                            text: page.about.nextLevelText
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.typeSmall
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                    RowLayout {
                        visible: !page.about.topLevel
                        Layout.fillWidth: true
                        ProgressBar {
                            objectName: "easterEggBar"
                            Layout.fillWidth: true
                            implicitHeight: 8
                            from: 0; to: 1
                            value: page.about.levelProgress
                        }
                        ToolButton {
                            objectName: "easterEggReset"
                            ToolTip.visible: hovered
                            Accessible.name: ToolTip.text
                            ToolTip.text: page.texts.resetProgress
                            contentItem: IconGlyph { text: MaterialIcons.refresh; size: AppTheme.iconXxs }
                            onClicked: page.about.resetEasterEgg()
                        }
                    }
                }
            }

            AboutSection {
                title: page.texts.appInfo
                AboutInfoRow {
                    objectName: "aboutPackageName"
                    Layout.fillWidth: true
                    icon: MaterialIcons.insertDriveFile; label: page.texts.packageName; value: page.about.packageName
                    copyOffered: page.about.offersCopy(value); copyTooltip: page.texts.copyTooltip
                    onCopyRequested: (v) => page.about.copy(v)
                }
                AboutInfoRow {
                    objectName: "aboutVersion"
                    Layout.fillWidth: true
                    icon: MaterialIcons.info; label: page.texts.version; value: page.about.version
                    copyOffered: page.about.offersCopy(value); copyTooltip: page.texts.copyTooltip
                    onCopyRequested: (v) => page.about.copy(v)
                }
                AboutInfoRow {
                    objectName: "aboutBuildNumber"
                    Layout.fillWidth: true
                    icon: MaterialIcons.flag; label: page.texts.buildNumber; value: page.about.buildNumber
                    copyOffered: page.about.offersCopy(value); copyTooltip: page.texts.copyTooltip
                    onCopyRequested: (v) => page.about.copy(v)
                }
            }

            AboutSection {
                title: page.texts.links
                AboutLinkRow {
                    objectName: "aboutDocumentation"
                    glyph: MaterialIcons.description; title: page.texts.documentation
                    onClicked: page.about.openLink(page.about.links.documentation)
                }
                AboutLinkRow {
                    objectName: "aboutClientDocumentation"
                    glyph: MaterialIcons.language; title: page.texts.clientDocumentation
                    onClicked: page.about.openLink(page.about.links.clientDocumentation)
                }
                AboutLinkRow {
                    objectName: "aboutBackendServer"
                    glyph: MaterialIcons.dns; title: page.texts.backendServer
                    onClicked: page.about.openLink(page.about.links.backendServer)
                }
                AboutLinkRow {
                    objectName: "aboutFontLicense"
                    glyph: MaterialIcons.edit; title: page.texts.fontLicense
                    onClicked: fontList.open()
                }
                AboutLinkRow {
                    objectName: "aboutOpenSourceLicenses"
                    glyph: MaterialIcons.archive; title: page.texts.openSourceLicenses
                    onClicked: if (page.router) page.router.push("/licenses")
                }
            }

            AboutSection {
                title: page.texts.developerInfo
                AboutLinkRow {
                    objectName: "aboutContactAuthor"
                    glyph: MaterialIcons.mail; title: page.texts.contactAuthor; subtitle: page.about.links.authorMail
                    onClicked: page.about.openLink(page.about.links.contactAuthor)
                }
                AboutLinkRow {
                    objectName: "aboutSourceCode"
                    glyph: MaterialIcons.openInBrowser; title: page.texts.sourceCode; subtitle: page.texts.sourceCodeSubtitle
                    onClicked: page.about.openLink(page.about.links.sourceCode)
                }
                AboutLinkRow {
                    objectName: "aboutLicense"
                    glyph: MaterialIcons.description; title: page.texts.license; subtitle: page.texts.licenseSubtitle
                    onClicked: page.about.showLicense("software")
                }
                AboutLinkRow {
                    objectName: "aboutDebugOptions"
                    glyph: MaterialIcons.settings; title: page.texts.debugOptions
                    onClicked: debugOptions.open()
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceXxs
                Label {
                    objectName: "aboutRights"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: page.texts.rights
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    color: AppTheme.colors.onSurfaceVariant
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: page.texts.credit
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            Item { implicitHeight: AppTheme.spaceL }
        }
    }

    // The page's own message bar: messages one after another, a tap's message first hides the one
    // showing.
    Rectangle {
        id: messageBar
        objectName: "aboutMessageBar"
        property var queue: []
        property string shown
        property int size: AppTheme.typeBody
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spaceL
        implicitHeight: messageLabel.implicitHeight + 2 * AppTheme.spaceM
        radius: AppTheme.radiusS
        color: AppTheme.colors.inverseSurface
        visible: shown !== ""
        z: 10
        Label {
            id: messageLabel
            objectName: "aboutMessageText"
            anchors.fill: parent
            anchors.margins: AppTheme.spaceM
            text: messageBar.shown
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: messageBar.size
            color: AppTheme.colors.onInverseSurface
        }
        Timer {
            id: messageTimer
            onTriggered: messageBar.next()
        }
        function push(text, ms, pixelSize, hideCurrent) {
            queue.push({ text: text, ms: ms, size: pixelSize })
            if (hideCurrent && shown !== "") {
                messageTimer.stop()
                next()
            } else if (shown === "") {
                next()
            }
        }
        function next() {
            if (queue.length === 0) {
                shown = ""
                return
            }
            const m = queue.shift()
            size = m.size
            shown = m.text
            messageTimer.interval = m.ms
            messageTimer.restart()
        }
    }

    Connections {
        target: page.about
        function onPageMessage(text, durationMs, pixelSize, hideCurrent) {
            messageBar.push(text, durationMs, pixelSize, hideCurrent)
        }
        function onTitleShakeRequested() { titleShake.restart() }
        function onLogoSpinRequested() { logoTurn.restart() }
        function onLicenseReady(kind, text) {
            licenseDialog.kind = kind
            licenseDialog.licenseText = text
            licenseDialog.open()
        }
    }

    FontListDialog {
        id: fontList
        parent: Overlay.overlay
        texts: page.texts
        onFontChosen: page.about.showLicense("font")
    }

    LicenseTextDialog {
        id: licenseDialog
        parent: Overlay.overlay
        texts: page.texts
        offersBack: kind === "font"
        heading: kind === "font" ? "Noto Sans SC" : page.texts.softwareLicense
        headingFont: kind === "font" ? "Noto Sans CJK SC" : ""
        notice: kind === "font" ? page.texts.fontNotice : page.texts.licenseNotice
        onCopyRequested: (text) => page.about.copy(text)
        onBackRequested: fontList.open()
    }

    DebugOptionsPage { id: debugOptions }
}
