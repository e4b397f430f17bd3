import QtQuick
import QtQuick.Controls
import Pellmar.services
import Pellmar.shell.theme
import Pellmar.shell

// Shows the router's top page: inside the main shell for branch pages, on its own for plain pages.
// A page whose build fails shows the rendering-failed panel; Escape, Alt+Left and the Back key go
// back when there is a page to go back to; a change of language builds the page again.
Item {
    id: view
    objectName: "routerView"
    required property AppRouter router
    // The built screens by name; a test may hand in its own.
    property var screens: RoutedScreens { }
    readonly property var page: router.topPage
    readonly property alias pageShellState: shellState

    // A screens object either makes components on demand or lists them (as a test's may).
    function screenComponent(name) {
        return typeof screens.component === "function" ? screens.component(name) : screens.components[name]
    }

    ShellState {
        id: shellState
        router: view.router
        width: view.width
    }

    // A page with back handling of its own (interceptBack() answers true) uses the gesture up first.
    property var backInterceptor: null
    function goBack() {
        if (backInterceptor && typeof backInterceptor.interceptBack === "function" && backInterceptor.interceptBack())
            return
        router.pop()
    }

    // Wired once for every page; not while an alert is open, which takes Escape itself.
    Shortcut {
        objectName: "backShortcut"
        sequences: [StandardKey.Back, "Alt+Left", "Escape"]
        enabled: view.router.canPop && Alerts.openCount === 0
        context: Qt.WindowShortcut
        onActivated: view.goBack()
        // Where the platform's Back is Alt+Left already, the two entries match the same key.
        onActivatedAmbiguously: view.goBack()
    }

    Component {
        id: pageComponent
        Loader {
            id: pageLoader
            property var entry: view.page
            // Each new location enters with its route's transition (none when animations are off).
            readonly property string shownLocation: entry.location
            // A failed build is remembered for the location that failed only.
            property string failedLocation: ""
            property bool rebuilding: false
            readonly property string builtLanguage: L10n.language
            // The expanded layout's empty detail panes.
            readonly property string splitKey: entry.screen === "ChatHomePage" && shellState.chatPlaceholder ? "selectChat"
                : entry.screen === "ForumScreen" && shellState.forumPlaceholder ? "selectForum" : ""
            onShownLocationChanged: enter.play()
            onBuiltLanguageChanged: {
                failedLocation = ""
                rebuilding = true
                rebuilding = false
            }
            Component.onCompleted: enter.play()
            transform: Translate { id: shift }
            PageTransition {
                id: enter
                target: pageLoader
                shift: shift
                kind: pageLoader.entry.transition
                backward: pageLoader.entry.backward
                expanded: shellState.expanded
                animated: AppTheme.animationsEnabled
            }
            // A plain page shows in the loader over the shell, a branch page in the shell's: a
            // navigation reaches both, and neither builds the other's page even for a moment.
            readonly property bool belongsHere: parent !== null
                && (parent.objectName === "plainPageLoader") === (entry.branch === undefined || entry.branch < 0)
            // A built screen: its page with the entry, as one value (see PageHost). Worked out from the
            // same facts as sourceComponent, so a host made for a new entry never reads an older one.
            readonly property var routed: {
                if (!belongsHere || rebuilding || entry.errorKey !== "" || splitKey !== ""
                        || (failedLocation !== "" && failedLocation === shownLocation))
                    return null
                const component = view.screenComponent(entry.screen)
                return component ? { component: component, entry: entry } : null
            }
            sourceComponent: !belongsHere || rebuilding ? null
                : failedLocation !== "" && failedLocation === shownLocation ? renderFailed
                : entry.errorKey !== "" ? errorPage
                : splitKey !== "" ? splitPlaceholder
                : routed ? routedPage : placeholder
            Component {
                id: routedPage
                // The page gets router, args and location as it is made, before its own
                // Component.onCompleted; later changes of the entry reach it through the host.
                PageHost {
                    objectName: "routedPageHost"
                    router: view.router
                    content: pageLoader.routed || ({})
                    onPageChanged: view.backInterceptor = page && typeof page.interceptBack === "function" ? page : null
                    onBuildFailed: {
                        console.warn("RouterView: the page of " + pageLoader.shownLocation + " failed to build")
                        pageLoader.failedLocation = pageLoader.shownLocation
                    }
                }
            }
            onLoaded: {
                if (sourceComponent !== routedPage)
                    view.backInterceptor = null
            }
            Component {
                id: placeholder
                PlaceholderScreen {
                    screenName: entry.screen
                    location: entry.location
                    args: entry.args
                    canGoBack: view.router.canPop
                    onBackRequested: view.router.pop()
                }
            }
            Component {
                id: errorPage
                RouteErrorPage {
                    text: RouterTexts.texts[entry.errorKey]
                    canGoBack: view.router.canPop
                    onBackRequested: view.router.pop()
                }
            }
            Component {
                id: splitPlaceholder
                Item {
                    Label {
                        objectName: "splitPlaceholderText"
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 32)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: RouterTexts.texts[pageLoader.splitKey] || ""
                        textFormat: Text.PlainText
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
            }
            Component {
                id: renderFailed
                RenderFailedView { }
            }
        }
    }

    // The frames get the router and the page component as they are made, like the pages.
    Component {
        id: chatSplitFrame
        PageHost {
            router: view.router
            properties: ({ page: pageComponent })
            content: ({ component: view.screenComponent("ChatHomeSplit") })
        }
    }

    Component {
        id: forumFrame
        PageHost {
            router: view.router
            properties: ({ page: pageComponent })
            content: ({ component: view.screenComponent("ForumSplitView") })
        }
    }

    // Built when a branch page first shows (the sign-in and first-run screens never need it), then kept.
    Loader {
        id: shell
        objectName: "mainShellLoader"
        anchors.fill: parent
        active: false
        visible: view.router.currentBranch >= 0
        function buildWhenWanted() {
            if (view.router.currentBranch >= 0)
                active = true
        }
        Component.onCompleted: buildWhenWanted()
        Connections {
            target: view.router
            function onLocationChanged() { shell.buildWhenWanted() }
        }
        sourceComponent: Component {
            MainShell {
                // Through the view: inside this component the name would find the shell's own property.
                shellState: view.pageShellState
                Loader {
                    id: plainPages
                    objectName: "narrowPages"
                    anchors.fill: parent
                    active: shell.visible && !view.pageShellState.chatSplit && !view.pageShellState.forumBranch
                    sourceComponent: pageComponent
                    // Entering the chat pages of a narrow window: they fade in while sliding from
                    // 6 % of their width on the left, unless animations are off.
                    readonly property bool chatShown: view.pageShellState.chatBranch && active
                    onChatShownChanged: {
                        if (chatShown && AppTheme.animationsEnabled)
                            narrowEntrance.restart()
                    }
                    transform: Translate { id: narrowShift }
                    ParallelAnimation {
                        id: narrowEntrance
                        onStopped: { plainPages.opacity = 1; narrowShift.x = 0 }
                        NumberAnimation { target: plainPages; property: "opacity"; from: 0; to: 1; duration: 320; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0] }
                        NumberAnimation { target: narrowShift; property: "x"; from: -0.06 * plainPages.width; to: 0; duration: 320; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0] }
                    }
                }
                // The chat pages of expanded windows sit beside the chat home column, which stays
                // while the chat branch shows.
                Loader {
                    anchors.fill: parent
                    active: shell.visible && view.pageShellState.chatSplit
                    sourceComponent: chatSplitFrame
                }
                // The forum pages sit in the forum frame, which lays them out for the window itself.
                Loader {
                    anchors.fill: parent
                    active: shell.visible && view.pageShellState.forumBranch
                    sourceComponent: forumFrame
                }
            }
        }
    }

    Loader {
        objectName: "plainPageLoader"
        anchors.fill: parent
        active: view.router.currentBranch < 0
        sourceComponent: pageComponent
    }
}
