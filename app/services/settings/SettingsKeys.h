// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>
#include <QVariant>

#include <QList>

#include <type_traits>

// Every plain setting with the one default that all its readers pass:
//   SettingsStore::instance().get(settings::theme)   // "system" unless stored
namespace pm::settings {

// The table pairs each plain setting's storage key with its type and default, so that readers
// cannot disagree about the default. Code that knows its setting names the constant; generic code
// walks all(), which repeats the same rows with the type folded into a QVariant. Nothing here
// touches the store: SettingsStore looks the key up and falls back when the value is missing or of
// another kind. JSON settings stand apart at the end as bare keys, with no type and no default. A
// new plain setting needs both a constant and a row in all(); the compiler does not notice a
// missing row.
template <typename T>
struct Setting {
    // This text is what the preferences are searched by, so changing it makes values stored under
    // the old key read as missing. It is only a view, so it must point at text that lives as long
    // as the program, as the string literals below do.
    QStringView key;
    // Used for a missing value and also for one of the wrong kind. Text settings use QStringView
    // here because a QString could not be part of these constexpr constants; defaultOf turns the
    // view into a QString where a QVariant is needed.
    T fallback;
};

// The default is the text "2", not the number 2. SettingsStore does not turn numbers into text, so
// a stored integer 2 counts as a mismatch and reads as the default; writers must pass text.
inline constexpr Setting<QStringView> notificationLevel{u"notificationLevel", u"2"};
inline constexpr Setting<bool> showOnLockScreen{u"showOnLockScreen", false};
// As with the other settings that hold a word, neither this table nor SettingsStore checks the
// word. A stored text that no reader knows comes back unchanged, so each reader has to cope with
// unknown words.
inline constexpr Setting<QStringView> builtInKeyboardMode{u"builtInKeyboardMode", u"never"};
inline constexpr Setting<QStringView> linkOpenMode{u"linkOpenMode", u"inapp"};
// A bool setting can also be read with prefs::getEarly before the store is loaded. The text
// settings cannot: prefs::get has no reader for QStringView and stops the build with its
// static_assert.
inline constexpr Setting<bool> allowMultipleInstances{u"allowMultipleInstances", false};
inline constexpr Setting<bool> appUpdateAutoCheckEnabled{u"appUpdateAutoCheckEnabled", true};
inline constexpr Setting<bool> appUpdateSetupHandled{u"appUpdateSetupHandled", false};
inline constexpr Setting<bool> autoLoadingStickers{u"autoLoadingStickers", true};
// Through SettingsStore the qint64 settings accept only stored integers; a stored 10.0 is a
// floating point value and gives the default. prefs::asInt is more lenient and would read that
// same 10.0 as 10.
inline constexpr Setting<qint64> automaticPreviewMaxMiB{u"automaticPreviewMaxMiB", 10};
inline constexpr Setting<QStringView> backgroundImagePath{u"backgroundImagePath", u""};
inline constexpr Setting<QStringView> browserMixedContent{u"browserMixedContent", u"block"};
inline constexpr Setting<QStringView> browserSearchEngine{u"browserSearchEngine", u"bing"};
inline constexpr Setting<QStringView> browserUserAgent{u"browserUserAgent", u""};
// A stored integer is accepted for the double settings, so 1 reads as 1.0. No range is enforced
// here or in SettingsStore.
inline constexpr Setting<double> cardOpacity{u"cardOpacity", 1.0};
inline constexpr Setting<bool> chatPinnedSectionExpanded{u"chatPinnedSectionExpanded", true};
inline constexpr Setting<bool> chatStickerRecentTab{u"chatStickerRecentTab", true};
inline constexpr Setting<bool> chatVoiceButtonInInputBar{u"chatVoiceButtonInInputBar", true};
inline constexpr Setting<bool> closeToTray{u"closeToTray", true};
inline constexpr Setting<bool> commandPaletteEnabled{u"commandPaletteEnabled", true};
inline constexpr Setting<QStringView> customFontName{u"customFontName", u""};
inline constexpr Setting<bool> dataSavingMode{u"dataSavingMode", false};
// This one is plain text read like any other setting, while savedRsaKeysV1 further down is JSON
// and goes through getJson and setJson.
inline constexpr Setting<QStringView> dismissedRsaKeysV1{u"dismissedRsaKeysV1", u""};
inline constexpr Setting<bool> domainTrustImageBlockEnabled{u"domainTrustImageBlockEnabled", true};
inline constexpr Setting<bool> domainTrustLinkWarningEnabled{u"domainTrustLinkWarningEnabled", true};
inline constexpr Setting<bool> enableAnimations{u"enableAnimations", true};
inline constexpr Setting<bool> enableMarkdownRendering{u"enableMarkdownRendering", true};
// A number kept as text, like notificationLevel: "30" is found, a stored integer 30 is not.
inline constexpr Setting<QStringView> explicitSyncCooldownSeconds{u"explicitSyncCooldownSeconds", u"30"};
// 500 * 1024 * 1024 bytes. The value fits an int, but the type is qint64, so larger limits can be
// stored too.
inline constexpr Setting<qint64> fileCacheMaxSizeBytes{u"fileCacheMaxSizeBytes", 524288000};
inline constexpr Setting<QStringView> fontFamily{u"fontFamily", u"Noto Sans SC"};
inline constexpr Setting<bool> forceExplicitSync{u"forceExplicitSync", false};
inline constexpr Setting<bool> forumHideEmptyPane{u"forumHideEmptyPane", true};
inline constexpr Setting<bool> groupChat{u"groupChat", true};
inline constexpr Setting<bool> imageCompressionEnabled{u"imageCompressionEnabled", true};
inline constexpr Setting<double> imageCompressionQuality{u"imageCompressionQuality", 0.8};
inline constexpr Setting<bool> inAppNotifications{u"inAppNotifications", true};
inline constexpr Setting<QStringView> ipOverrideMode{u"ipOverrideMode", u"off"};
inline constexpr Setting<QStringView> language{u"language", u"system"};
inline constexpr Setting<QStringView> layoutMode{u"layoutMode", u"auto"};
inline constexpr Setting<bool> legacyAuthMode{u"legacyAuthMode", false};
inline constexpr Setting<bool> lockscreenReply{u"lockscreenReply", true};
inline constexpr Setting<qint64> maxCachedRooms{u"maxCachedRooms", 50};
inline constexpr Setting<bool> mediaProxyEnabled{u"mediaProxyEnabled", true};
inline constexpr Setting<QStringView> messageDisplayStyle{u"messageDisplayStyle", u"bubble"};
inline constexpr Setting<bool> notificationPermissionPrompted{u"notificationPermissionPrompted", false};
inline constexpr Setting<bool> notificationSound{u"notificationSound", true};
inline constexpr Setting<bool> notifyWithHaptic{u"notifyWithHaptic", true};
inline constexpr Setting<bool> privateChat{u"privateChat", true};
// DraftStore asks this for the chat scope and saveForumDrafts for its other scopes. Switching it
// off stops saving and loading but removes nothing, so a draft stored earlier shows up again once
// it is switched back on.
inline constexpr Setting<bool> saveChatDrafts{u"saveChatDrafts", true};
inline constexpr Setting<bool> saveForumDrafts{u"saveForumDrafts", true};
inline constexpr Setting<bool> securityNoticeHttpsFallbackDismissedV1{u"securityNoticeHttpsFallbackDismissedV1", false};
inline constexpr Setting<bool> securityNoticeInsecureContextDismissedV1{u"securityNoticeInsecureContextDismissedV1",
                                                                        false};
inline constexpr Setting<QStringView> sendMode{u"sendMode", u"enter"};
inline constexpr Setting<bool> singlePageStyle{u"singlePageStyle", false};
// Stored independently of wideScreenThreshold; nothing here or in SettingsStore keeps the one
// (1000 by default) above the other (600 by default).
inline constexpr Setting<qint64> splitScreenThreshold{u"splitScreenThreshold", 1000};
inline constexpr Setting<QStringView> syncMode{u"syncMode", u"full"};
inline constexpr Setting<bool> systemNotifications{u"systemNotifications", true};
inline constexpr Setting<QStringView> theme{u"theme", u"system"};
inline constexpr Setting<QStringView> themeColor{u"themeColor", u"blue"};
inline constexpr Setting<bool> thumbnailPreview{u"thumbnailPreview", true};
// One single text, not a list: a stored list is of no kind SettingsStore knows and would read as
// the default.
inline constexpr Setting<QStringView> trustedDomains{u"trustedDomains", u""};
inline constexpr Setting<bool> weakNetworkMode{u"weakNetworkMode", false};
inline constexpr Setting<qint64> wideScreenThreshold{u"wideScreenThreshold", 600};
inline constexpr Setting<double> windowOpacity{u"windowOpacity", 1.0};

/// One row of the table above, for generic readers (the settings screen, tests).
struct SettingInfo {
    // Views the same literal as the constant's key, so copying a row copies no key text.
    QStringView key;
    // Its metatype also tells a generic reader the setting's type: passed to SettingsStore::value,
    // it selects the kind the stored value must have.
    QVariant fallback;
};

// Text defaults must become QString, because SettingsStore's kindOf recognises QString but not
// QStringView. With a view inside the QVariant, value() would see an unsupported kind and return
// the fallback without ever looking at the store. For example, theme gives a QVariant holding the
// QString "system".
template <typename T>
QVariant defaultOf(const Setting<T> &s)
{
    if constexpr (std::is_same_v<T, QStringView>)
        return QVariant(s.fallback.toString());
    else
        return QVariant::fromValue<T>(s.fallback);
}

// The rows follow the order of the constants above and hold every plain setting. The JSON keys and
// the two write-only keys below are not in it, so a caller that walks this list to show or reset
// settings does not reach them.
inline const QList<SettingInfo> &all()
{
    // Built on the first call, since QList and QVariant need run-time construction, and then
    // shared by all callers for the rest of the program. C++ makes this first construction happen
    // once even when threads race for it.
    static const QList<SettingInfo> table{
        SettingInfo{notificationLevel.key, defaultOf(notificationLevel)},
        SettingInfo{showOnLockScreen.key, defaultOf(showOnLockScreen)},
        SettingInfo{builtInKeyboardMode.key, defaultOf(builtInKeyboardMode)},
        SettingInfo{linkOpenMode.key, defaultOf(linkOpenMode)},
        SettingInfo{allowMultipleInstances.key, defaultOf(allowMultipleInstances)},
        SettingInfo{appUpdateAutoCheckEnabled.key, defaultOf(appUpdateAutoCheckEnabled)},
        SettingInfo{appUpdateSetupHandled.key, defaultOf(appUpdateSetupHandled)},
        SettingInfo{autoLoadingStickers.key, defaultOf(autoLoadingStickers)},
        SettingInfo{automaticPreviewMaxMiB.key, defaultOf(automaticPreviewMaxMiB)},
        SettingInfo{backgroundImagePath.key, defaultOf(backgroundImagePath)},
        SettingInfo{browserMixedContent.key, defaultOf(browserMixedContent)},
        SettingInfo{browserSearchEngine.key, defaultOf(browserSearchEngine)},
        SettingInfo{browserUserAgent.key, defaultOf(browserUserAgent)},
        SettingInfo{cardOpacity.key, defaultOf(cardOpacity)},
        SettingInfo{chatPinnedSectionExpanded.key, defaultOf(chatPinnedSectionExpanded)},
        SettingInfo{chatStickerRecentTab.key, defaultOf(chatStickerRecentTab)},
        SettingInfo{chatVoiceButtonInInputBar.key, defaultOf(chatVoiceButtonInInputBar)},
        SettingInfo{closeToTray.key, defaultOf(closeToTray)},
        SettingInfo{commandPaletteEnabled.key, defaultOf(commandPaletteEnabled)},
        SettingInfo{customFontName.key, defaultOf(customFontName)},
        SettingInfo{dataSavingMode.key, defaultOf(dataSavingMode)},
        SettingInfo{dismissedRsaKeysV1.key, defaultOf(dismissedRsaKeysV1)},
        SettingInfo{domainTrustImageBlockEnabled.key, defaultOf(domainTrustImageBlockEnabled)},
        SettingInfo{domainTrustLinkWarningEnabled.key, defaultOf(domainTrustLinkWarningEnabled)},
        SettingInfo{enableAnimations.key, defaultOf(enableAnimations)},
        SettingInfo{enableMarkdownRendering.key, defaultOf(enableMarkdownRendering)},
        SettingInfo{explicitSyncCooldownSeconds.key, defaultOf(explicitSyncCooldownSeconds)},
        SettingInfo{fileCacheMaxSizeBytes.key, defaultOf(fileCacheMaxSizeBytes)},
        SettingInfo{fontFamily.key, defaultOf(fontFamily)},
        SettingInfo{forceExplicitSync.key, defaultOf(forceExplicitSync)},
        SettingInfo{forumHideEmptyPane.key, defaultOf(forumHideEmptyPane)},
        SettingInfo{groupChat.key, defaultOf(groupChat)},
        SettingInfo{imageCompressionEnabled.key, defaultOf(imageCompressionEnabled)},
        SettingInfo{imageCompressionQuality.key, defaultOf(imageCompressionQuality)},
        SettingInfo{inAppNotifications.key, defaultOf(inAppNotifications)},
        SettingInfo{ipOverrideMode.key, defaultOf(ipOverrideMode)},
        SettingInfo{language.key, defaultOf(language)},
        SettingInfo{layoutMode.key, defaultOf(layoutMode)},
        SettingInfo{legacyAuthMode.key, defaultOf(legacyAuthMode)},
        SettingInfo{lockscreenReply.key, defaultOf(lockscreenReply)},
        SettingInfo{maxCachedRooms.key, defaultOf(maxCachedRooms)},
        SettingInfo{mediaProxyEnabled.key, defaultOf(mediaProxyEnabled)},
        SettingInfo{messageDisplayStyle.key, defaultOf(messageDisplayStyle)},
        SettingInfo{notificationPermissionPrompted.key, defaultOf(notificationPermissionPrompted)},
        SettingInfo{notificationSound.key, defaultOf(notificationSound)},
        SettingInfo{notifyWithHaptic.key, defaultOf(notifyWithHaptic)},
        SettingInfo{privateChat.key, defaultOf(privateChat)},
        SettingInfo{saveChatDrafts.key, defaultOf(saveChatDrafts)},
        SettingInfo{saveForumDrafts.key, defaultOf(saveForumDrafts)},
        SettingInfo{securityNoticeHttpsFallbackDismissedV1.key, defaultOf(securityNoticeHttpsFallbackDismissedV1)},
        SettingInfo{securityNoticeInsecureContextDismissedV1.key, defaultOf(securityNoticeInsecureContextDismissedV1)},
        SettingInfo{sendMode.key, defaultOf(sendMode)},
        SettingInfo{singlePageStyle.key, defaultOf(singlePageStyle)},
        SettingInfo{splitScreenThreshold.key, defaultOf(splitScreenThreshold)},
        SettingInfo{syncMode.key, defaultOf(syncMode)},
        SettingInfo{systemNotifications.key, defaultOf(systemNotifications)},
        SettingInfo{theme.key, defaultOf(theme)},
        SettingInfo{themeColor.key, defaultOf(themeColor)},
        SettingInfo{thumbnailPreview.key, defaultOf(thumbnailPreview)},
        SettingInfo{trustedDomains.key, defaultOf(trustedDomains)},
        SettingInfo{weakNetworkMode.key, defaultOf(weakNetworkMode)},
        SettingInfo{wideScreenThreshold.key, defaultOf(wideScreenThreshold)},
        SettingInfo{windowOpacity.key, defaultOf(windowOpacity)}};
    return table;
}

/// JSON-valued settings (SettingsStore::getJson / setJson).
inline constexpr QStringView customColors = u"customColors";
// The JSON keys carry no default: getJson gives nullopt when nothing usable is stored, and the
// caller decides what that means. The top level must be a JSON object, so a list has to sit inside
// one; a bare array is logged and read as nothing.
inline constexpr QStringView domainTrustConfirmCounts = u"domainTrustConfirmCounts";
inline constexpr QStringView ipOverrideDomains = u"ipOverrideDomains";
inline constexpr QStringView ipOverrideEntries = u"ipOverrideEntries";
inline constexpr QStringView savedRsaKeysV1 = u"savedRsaKeysV1";

/// Written through the store, read by nothing yet.
inline constexpr QStringView batteryOptimizationPromptMuted = u"batteryOptimizationPromptMuted";
// With no Setting behind it, this key has neither a declared type nor a default; a future reader
// has to choose both to match what is written.
inline constexpr QStringView permissionOnboardingHandled = u"permissionOnboardingHandled";

} // namespace pm::settings
