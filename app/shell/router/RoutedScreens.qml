import QtQuick

// The screens that are built, by the route table's screen name; every other name shows its
// placeholder. A routed screen may declare router, args and location: the router view gives it
// those it declares as it makes the page (PageHost), before the page's own Component.onCompleted.
QtObject {
    // Files rather than components: a screen is compiled when it is first shown, not with the window.
    readonly property var files: ({
        "LoginScreen": "../../screens/auth/LoginScreen.qml",
        "RegisterScreen": "../../screens/auth/register/RegisterScreen.qml",
        "RegisterStep2": "../../screens/auth/register/RegisterStep2.qml",
        "RegisterStep3": "../../screens/auth/register/RegisterStep3.qml",
        "RegisterSuccessPage": "../../screens/auth/register/RegisterSuccessPage.qml",
        "WelcomeScreen": "../../screens/onboarding/WelcomeScreen.qml",
        "PermissionOnboardingPage": "../../screens/onboarding/PermissionOnboardingPage.qml",
        "BatteryOptimizationPrompt": "../../screens/onboarding/BatteryOptimizationPrompt.qml",
        "UpdateOptInScreen": "../../screens/onboarding/UpdateOptInScreen.qml",
        "ChatDetailScreen": "../../screens/chat/ChatDetailScreen.qml",
        "ChatHomePage": "../../screens/chat/home/ChatHomePage.qml",
        "ChatHomeSplit": "../../screens/chat/home/ChatHomeSplit.qml",
        "ForwardTargetPicker": "../../screens/chat/ForwardTargetPicker.qml",
        "MergedForwardHistoryPage": "../../screens/chat/forwardcards/MergedForwardHistoryPage.qml",
        "SessionDevicesScreen": "../../screens/auth/account/SessionDevicesScreen.qml",
        "ForgotPassword": "../../screens/auth/account/ForgotPasswordScreen.qml",
        "ChangePassword": "../../screens/auth/account/ChangePasswordScreen.qml",
        "AppSettingsScreen": "../../screens/settings/AppSettingsScreen.qml",
        "AboutPage": "../../screens/settings/about/AboutPage.qml",
        "LicensesPage": "../../screens/settings/about/LicensesPage.qml",
        "BrowserScreen": "../../screens/browser/BrowserScreen.qml",
        "BrowserLibraryPage": "../../screens/browser/BrowserLibraryPage.qml",
        "UniversalSearch": "../../screens/search/UniversalSearch.qml",
        "CallPage": "../../screens/call/CallPage.qml",
        "FriendRequests": "../../screens/social/FriendRequests.qml",
        "UserProfileScreen": "../../screens/social/UserProfileScreen.qml",
        "EditProfileScreen": "../../screens/settings/profile/EditProfileScreen.qml",
        "AccountTab": "../../screens/settings/account/AccountTab.qml",
        "StorageManagement": "../../screens/storage/StorageManagement.qml",
        "NotificationsPage": "../../screens/notifications/NotificationsPage.qml",
        "AnnouncementScreen": "../../screens/announcements/AnnouncementScreen.qml",
        "TicketListScreen": "../../screens/tickets/TicketListScreen.qml",
        "TicketDetailScreen": "../../screens/tickets/TicketDetailScreen.qml",
        "AdminConsoleHome": "../../screens/admin/AdminConsoleHome.qml",
        "ServerSettingsScreen": "../../screens/admin/settings/ServerSettingsScreen.qml",
        "PendingForumsScreen": "../../screens/admin/forums/PendingForumsScreen.qml",
        "DefaultAssetsScreen": "../../screens/admin/assets/DefaultAssetsScreen.qml",
        "AccountManagementScreen": "../../screens/admin/accounts/AccountManagementScreen.qml",
        "StickerMarketScreen": "../../screens/stickers/StickerMarketScreen.qml",
        "MyStickerPacksScreen": "../../screens/stickers/MyStickerPacksScreen.qml",
        "GroupSearch": "../../screens/groups/GroupSearch.qml",
        "GroupProfileScreen": "../../screens/groups/GroupProfileScreen.qml",
        "ForumScreen": "../../screens/forum/home/ForumScreen.qml",
        "ForumDetailScreen": "../../screens/forum/detail/ForumDetailScreen.qml",
        "ForumSearchPage": "../../screens/forum/search/ForumSearchPage.qml",
        "ForumSplitView": "../../screens/forum/split/ForumSplitView.qml",
        "ForumPostEditor": "../../screens/forum/editor/ForumPostEditor.qml",
        "ForumPostDetail": "../../screens/forum/post/ForumPostDetail.qml",
        "ForumDraftsPage": "../../screens/forum/drafts/ForumDraftsPage.qml",
        // Pages the chat screens push over themselves (not routes).
        "GroupManagement": "../../screens/groups/GroupManagement.qml",
        "GroupCreate": "../../screens/groups/GroupCreate.qml",
        "GroupEssence": "../../screens/groups/GroupEssence.qml"
    })
    property var built: ({})

    // The component of a screen name, made on first use; null for a name that has no screen yet.
    function component(name) {
        if (!(name in files))
            return null
        if (!(name in built))
            built[name] = Qt.createComponent(Qt.resolvedUrl(files[name]))
        return built[name]
    }
}
