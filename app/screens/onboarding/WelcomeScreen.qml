import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.onboarding

// The first screen of a new installation: what the product is, and "Get Started".
Page {
    id: screen
    objectName: "welcomeScreen"
    property AppRouter router
    property var args: ({})
    property string location

    WelcomeState {
        id: welcome
        router: screen.router
    }

    background: Rectangle { color: AppTheme.current.pageBackground }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: column
            width: Math.min(500, flick.width - 48)
            x: (flick.width - width) / 2
            y: Math.max(24, (flick.height - implicitHeight) / 2)
            spacing: 0

            RoundedImage {
                objectName: "welcomeLogo"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 100
                Layout.preferredHeight: 100
                source: "qrc:/Pellmar/assets/logo.png"
                radius: AppTheme.radiusXxl
            }
            Label {
                objectName: "welcomeProductName"
                Layout.topMargin: AppTheme.space3xl
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Pellmar"
                font.pixelSize: AppTheme.typeHeadlineLarge
                font.weight: Font.Bold
                color: AppTheme.colors.primary
            }
            Label {
                objectName: "welcomeTagline"
                Layout.topMargin: AppTheme.spaceL
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: welcome.texts.tagline
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeBodyLarge
                color: AppTheme.colors.onSurfaceVariant
            }
            OnboardingCard {
                objectName: "welcomeFeatures"
                Layout.topMargin: AppTheme.space3xl
                Layout.fillWidth: true

                ColumnLayout {
                    width: parent.width
                    spacing: AppTheme.spaceL
                    WelcomeFeatureRow {
                        Layout.fillWidth: true
                        icon: MaterialIcons.flashOn
                        title: welcome.texts.row1Title
                        subtitle: welcome.texts.row1Subtitle
                    }
                    WelcomeFeatureRow {
                        Layout.fillWidth: true
                        icon: MaterialIcons.devices
                        title: welcome.texts.row2Title
                        subtitle: welcome.texts.row2Subtitle
                    }
                    WelcomeFeatureRow {
                        Layout.fillWidth: true
                        icon: MaterialIcons.router
                        title: welcome.texts.row3Title
                        subtitle: welcome.texts.row3Subtitle
                    }
                }
            }
            AppButton {
                objectName: "welcomeGetStarted"
                Layout.topMargin: AppTheme.space5xl
                Layout.alignment: Qt.AlignHCenter
                kind: "filled"
                leftPadding: AppTheme.space3xl
                rightPadding: AppTheme.space3xl
                topPadding: AppTheme.spaceM
                bottomPadding: AppTheme.spaceM
                text: welcome.texts.button
                onClicked: welcome.getStarted()
            }
        }
    }
}
