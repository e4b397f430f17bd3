import QtQuick
import Pellmar.screens.auth
import Pellmar.screens.onboarding

// The screens that are built, by the route table's screen name; every other name shows its
// placeholder. A routed screen may declare router, args and location; the router
// view hands them over.
QtObject {
    readonly property var components: ({
        "LoginScreen": loginScreen,
        "WelcomeScreen": welcomeScreen,
        "PermissionOnboardingPage": permissionOnboardingPage,
        "BatteryOptimizationPrompt": batteryOptimizationPrompt,
        "UpdateOptInScreen": updateOptInScreen
    })

    property Component loginScreen: Component { LoginScreen { } }
    property Component welcomeScreen: Component { WelcomeScreen { } }
    property Component permissionOnboardingPage: Component { PermissionOnboardingPage { } }
    property Component batteryOptimizationPrompt: Component { BatteryOptimizationPrompt { } }
    property Component updateOptInScreen: Component { UpdateOptInScreen { } }
}
