import QtQuick
import Pellmar

// The screens that are built, by the route table's screen name; every other name shows its
// placeholder. A routed screen may declare router, args, location and language; the router
// view hands them over.
QtObject {
    readonly property var components: ({
        "LoginScreen": loginScreen
    })

    property Component loginScreen: Component { LoginScreen { } }
}
