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

    RoutedScreens { id: screens }

    Component {
        id: pageComponent
        Loader {
            id: pageLoader
            property var entry: view.page
            // Each new location enters with its route's transition (none when animations are off).
            readonly property string shownLocation: entry.location
            onShownLocationChanged: enter.play()
            Component.onCompleted: enter.play()
            transform: Translate { id: shift }
            PageTransition {
                id: enter
                target: pageLoader
                shift: shift
                kind: pageLoader.entry.transition
                backward: pageLoader.entry.backward
                expanded: shellState.isExpanded(view.width)
                animated: AppTheme.animationsEnabled
            }
            sourceComponent: entry.errorKey !== "" ? errorPage : (screens.components[entry.screen] || placeholder)
            onLoaded: {
                if (sourceComponent === placeholder || sourceComponent === errorPage)
                    return
                if ("router" in item)
                    item.router = view.router
                if ("language" in item)
                    item.language = Qt.binding(() => view.language)
                if ("args" in item)
                    item.args = Qt.binding(() => pageLoader.entry.args)
                if ("location" in item)
                    item.location = Qt.binding(() => pageLoader.entry.location)
            }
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
