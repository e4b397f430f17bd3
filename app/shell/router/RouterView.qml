import QtQuick
import QtQuick.Controls
import Pellmar

// Shows the router's top page: inside the main shell for branch pages, on its own for plain pages.
Item {
    id: view
    objectName: "routerView"
    required property AppRouter router
    property string language: "zh"
    readonly property var page: router.topPage

    ShellState {
        id: shellState
        router: view.router
        language: view.language
    }

    Component {
        id: pageComponent
        Loader {
            property var entry: view.page
            sourceComponent: entry.errorKey !== "" ? errorPage : placeholder
            Component {
                id: placeholder
                PlaceholderScreen {
                    screenName: entry.screen
                    location: entry.location
                    args: entry.args
                }
            }
            Component {
                id: errorPage
                RouteErrorPage { text: RouterTexts.text(entry.errorKey, view.language) }
            }
        }
    }

    MainShell {
        id: shell
        anchors.fill: parent
        visible: view.router.currentBranch >= 0
        shellState: shellState
        Loader {
            anchors.fill: parent
            active: shell.visible
            sourceComponent: pageComponent
        }
    }

    Loader {
        anchors.fill: parent
        active: view.router.currentBranch < 0
        sourceComponent: pageComponent
    }
}
