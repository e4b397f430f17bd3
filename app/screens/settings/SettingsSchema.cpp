// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsSchema.h"

#include "services/browser/SearchEngines.h"
#include "services/l10n/L10n.h"
#include "services/l10n/TextTables.h"
#include "shell/theme/IconNames.h"

#include <QHash>

namespace pm::settingsschema {

namespace {

using O = SettingsOption;
using T = SettingType;

// Describes the settings as one constant table, grouped by category, and answers lookups over it.
// The table is built on the first call of settingsSchema(); the key index is built later from that
// same table and points into it, so the table has to stay in place, unchanged, for as long as the
// program uses the index. Titles, descriptions and option labels are held as text keys, which the
// functions at the end turn into words at each call, so the table itself does not depend on the
// language. Platform visibility is a separate question: hidden items stay in the table and can
// still be found.
SettingsSchemaItem item(const char *key, const char *titleKey, const char *descKey, T type, QVariant fallback,
                        std::optional<char16_t> icon, std::optional<QList<O>> options = std::nullopt,
                        std::optional<QList<SettingsSchemaItem>> children = std::nullopt)
{
    SettingsSchemaItem i;
    i.key = QString::fromLatin1(key);
    i.titleKey = QString::fromLatin1(titleKey);
    // A few items, such as localStorage and the two children of chatNotifications, pass a null
    // pointer because they have no description; descKey then keeps its default.
    if (descKey)
        i.descKey = QString::fromLatin1(descKey);
    i.type = type;
    i.defaultValue = std::move(fallback);
    // An absent list and an empty one are kept apart: fontFamily and chatNotifications pass an
    // empty list, while switches pass none at all. Code that reads the options has to allow for
    // both.
    i.options = std::move(options);
    i.children = std::move(children);
    i.icon = icon;
    return i;
}

QVariant b(bool v) { return QVariant(v); }
// The explicit qint64 fixes the type inside the QVariant; a plain literal such as 50 would be
// stored as an int.
QVariant n(qint64 v) { return QVariant::fromValue<qint64>(v); }
QVariant r(double v) { return QVariant(v); }
// Going through QString matters, because option values are QStrings too and a default has to match
// one of them.
QVariant s(const char *v) { return QVariant(QString::fromUtf8(v)); }
// An invalid QVariant, for items that declare no default, such as pages to open. It differs from a
// default of false or 0, which is a valid value, so isValid() tells the two apart.
const QVariant none;

// Each pair is the value to store, then the text key of its label: {"dark", "settingsThemeDark"}
// stores "dark" and shows the text found under settingsThemeDark. The order given here is the
// order of the choices. Both strings are read as Latin-1, so a non-ASCII literal would come out
// garbled.
QList<O> opts(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QList<O> out;
    for (const auto &[value, label] : list)
        out.append({QString::fromLatin1(value), QString::fromLatin1(label)});
    return out;
}

// The order of the append calls is part of the contract: categoryEntry() uses the enumerator's
// number as the position in this list. Adding, moving or removing a category therefore means
// changing the enumeration in the same way. Within a category the order of items carries no such
// rule, since items are found by key.
QList<SettingsSchemaCategory> buildSchema()
{
    using namespace icons;
    QList<SettingsSchemaCategory> out;
    // For items with a filled option list, the default must be spelled exactly like one of the
    // values, as "auto" is for layoutMode. fontFamily is the exception here: its list is empty, so
    // its choices have to come from somewhere other than this table. The sliders give only a
    // default, 1.0 for both opacities, and no range. The two width thresholds default to 600 and
    // 1000, so the split threshold starts above the wide one.
    out.append(
        {SettingCategory::appearance,
         QStringLiteral("settingsCategoryAppearance"),
         palette,
         {
             item("language", "settingsLanguageTitle", "settingsLanguageDesc", T::dropdown, s("system"), language,
                  opts({{"system", "settingsLanguageSystem"},
                        {"zh", "settingsLanguageZh"},
                        {"en", "settingsLanguageEn"},
                        {"och", "settingsLanguageCc"}})),
             item("theme", "settingsThemeTitle", "settingsThemeDesc", T::dropdown, s("system"), brightness6,
                  opts({{"system", "settingsThemeSystem"},
                        {"light", "settingsThemeLight"},
                        {"dark", "settingsThemeDark"}})),
             item("themeColor", "settingsThemeColorTitle", "settingsThemeColorDesc", T::dropdown, s("blue"), colorLens,
                  opts({{"blue", "settingsColorDefault"},
                        {"red", "settingsColorRed"},
                        {"green", "settingsColorGreen"},
                        {"purple", "settingsColorPurple"},
                        {"orange", "settingsColorOrange"},
                        {"custom", "settingsColorCustom"}})),
             item("fontFamily", "settingsFontFamilyTitle", "settingsFontFamilyDesc", T::dropdown, s("Noto Sans SC"),
                  fontDownload, QList<O>{}),
             item("sendMode", "settingsSendModeTitle", "settingsSendModeDesc", T::radio, s("enter"), send,
                  opts({{"enter", "settingsSendModeEnter"}, {"ctrlEnter", "settingsSendModeCtrlEnter"}})),
             item("enableMarkdownRendering", "settingsEnableMarkdownTitle", "settingsEnableMarkdownDesc",
                  T::switchSetting, b(true), code),
             item("messageDisplayStyle", "settingsMessageDisplayStyleTitle", "settingsMessageDisplayStyleDesc",
                  T::dropdown, s("bubble"), chatBubble,
                  opts({{"bubble", "settingsMessageDisplayStyleBubble"},
                        {"compact", "settingsMessageDisplayStyleCompact"},
                        {"column", "settingsMessageDisplayStyleColumn"}})),
             item("chatVoiceButtonInInputBar", "settingsChatVoiceButtonTitle", "settingsChatVoiceButtonDesc",
                  T::switchSetting, b(true), mic),
             item("automaticPreviewMaxMiB", "settingsAutomaticPreviewTitle", "settingsAutomaticPreviewDesc", T::custom,
                  n(10), visibility),
             item("cardOpacity", "settingsCardOpacityTitle", "settingsCardOpacityDesc", T::slider, r(1.0), opacity),
             item("windowOpacity", "settingsWindowOpacityTitle", "settingsWindowOpacityDesc", T::slider, r(1.0),
                  opacity),
             item("backgroundImage", "settingsBackgroundImageTitle", "settingsBackgroundImageDesc", T::custom, none,
                  image),
             item("customTheme", "settingsCustomThemeTitle", "settingsCustomThemeDesc", T::custom, none, palette),
             item("enableAnimations", "settingsEnableAnimationsTitle", "settingsEnableAnimationsDesc", T::switchSetting,
                  b(true), slowMotionVideo),
             item("layoutMode", "settingsLayoutModeTitle", "settingsLayoutModeDesc", T::dropdown, s("auto"), viewQuilt,
                  opts({{"auto", "settingsLayoutModeAuto"},
                        {"forceWide", "settingsLayoutModeForceWide"},
                        {"forceNarrow", "settingsLayoutModeForceNarrow"}})),
             item("wideScreenThreshold", "settingsWideThresholdTitle", "settingsWideThresholdDesc", T::custom, n(600),
                  swapHoriz),
             item("splitScreenThreshold", "settingsSplitThresholdTitle", "settingsSplitThresholdDesc", T::custom,
                  n(1000), viewColumn),
             item("singlePageStyle", "settingsSinglePageStyleTitle", "settingsSinglePageStyleDesc", T::switchSetting,
                  b(false), layers),
             item("forumHideEmptyPane", "settingsForumHideEmptyPaneTitle", "settingsForumHideEmptyPaneDesc",
                  T::switchSetting, b(true), forum),
             item("commandPaletteEnabled", "settingsCommandPaletteTitle", "settingsCommandPaletteDesc",
                  T::switchSetting, b(true), keyboard),
         }});
    // notificationLevel looks numeric, but its values are text, so its default is "2" and not the
    // number 2. chatNotifications is the only item with children: its own default is "both" with
    // no options listed, and privateChat and groupChat are switches with keys and defaults of
    // their own. The children are reachable through findItem(), but categoryOf() does not know
    // them.
    out.append(
        {SettingCategory::notifications,
         QStringLiteral("settingsCategoryNotifications"),
         notifications,
         {
             item("closeToTray", "settingsCloseToTrayTitle", "settingsCloseToTrayDesc", T::switchSetting, b(true),
                  windowMinimize),
             item("systemNotifications", "settingsSystemNotificationsTitle", "settingsSystemNotificationsDesc",
                  T::switchSetting, b(true), notifications),
             item("notificationLevel", "settingsNotificationLevelTitle", "settingsNotificationLevelDesc", T::dropdown,
                  s("2"), notifyOn,
                  opts({{"1", "settingsNotificationLevelMinimal"},
                        {"2", "settingsNotificationLevelPerSender"},
                        {"3", "settingsNotificationLevelFull"}})),
             item("inAppNotifications", "settingsInAppNotificationsTitle", "settingsInAppNotificationsDesc",
                  T::switchSetting, b(true), campaign),
             item("notificationSound", "settingsNotificationSoundTitle", "settingsNotificationSoundDesc",
                  T::switchSetting, b(true), volumeUp),
             item("notifyWithHaptic", "settingsNotifyWithHaptic", "settingsNotifyWithHapticDescription",
                  T::switchSetting, b(true), vibration),
             item("lockscreenReply", "settingsLockscreenReplyTitle", "settingsLockscreenReplyDesc", T::switchSetting,
                  b(true), lock),
             item("chatNotifications", "settingsChatNotificationsTitle", "settingsChatNotificationsDesc", T::dropdown,
                  s("both"), chat, QList<O>{},
                  QList<SettingsSchemaItem>{
                      item("privateChat", "settingsPrivateChatTitle", nullptr, T::switchSetting, b(true), person),
                      item("groupChat", "settingsGroupChatTitle", nullptr, T::switchSetting, b(true), group),
                  }),
         }});
    // explicitSyncCooldownSeconds is a dropdown, so its seconds are text as well: the default "30"
    // picks the second of the five choices, and code that needs a duration has to convert it.
    // imageCompressionQuality is a slider and holds a real number, 0.8. The override lists and
    // trustedDomains declare no default, so a reader has to cope with an invalid value when
    // nothing has been stored.
    out.append(
        {SettingCategory::connection,
         QStringLiteral("settingsCategoryConnection"),
         wifi,
         {
             item("mediaProxyEnabled", "settingsMediaProxy", "settingsMediaProxyDescription", T::switchSetting, b(true),
                  router),
             item("weakNetworkMode", "settingsWeakNetworkTitle", "settingsWeakNetworkDesc", T::switchSetting, b(false),
                  wifiOff),
             item("syncMode", "settingsSyncModeTitle", "settingsSyncModeDesc", T::radio, s("full"), sync,
                  opts({{"full", "settingsSyncModeFull"}, {"browsing", "settingsSyncModeBrowsing"}})),
             item("dataSavingMode", "settingsDataSavingTitle", "settingsDataSavingDesc", T::switchSetting, b(false),
                  dataUsage),
             item("thumbnailPreview", "settingsThumbnailPreviewTitle", "settingsThumbnailPreviewDesc", T::switchSetting,
                  b(true), photo),
             item("imageCompressionEnabled", "settingsImageCompressionTitle", "settingsImageCompressionDesc",
                  T::switchSetting, b(true), photoResize),
             item("imageCompressionQuality", "settingsImageCompressionQualityTitle",
                  "settingsImageCompressionQualityDesc", T::slider, r(0.8), tune),
             item("ipOverrideMode", "settingsIpOverrideTitle", "settingsIpOverrideDesc", T::dropdown, s("off"), dns,
                  opts({{"off", "settingsIpOverrideOff"},
                        {"mixed", "settingsIpOverrideMixed"},
                        {"complete", "settingsIpOverrideComplete"}})),
             item("ipOverrideDomains", "settingsIpOverrideDomainsTitle", "settingsIpOverrideDomainsDesc", T::custom,
                  none, dns),
             item("ipOverrideEntries", "settingsIpOverrideEntriesTitle", "settingsIpOverrideEntriesDesc", T::custom,
                  none, dns),
             item("connectionStatus", "settingsConnectionStatusTitle", "settingsConnectionStatusDesc", T::custom, none,
                  wifi),
             item("connectivitySelfCheck", "settingsConnectivitySelfCheckTitle", "settingsConnectivitySelfCheckDesc",
                  T::navigation, none, checkCircle),
             item("forceExplicitSync", "settingsForceExplicitSyncTitle", "settingsForceExplicitSyncDesc",
                  T::switchSetting, b(false), refresh),
             item("explicitSyncCooldownSeconds", "settingsExplicitSyncCooldownTitle",
                  "settingsExplicitSyncCooldownDesc", T::dropdown, s("30"), timer,
                  opts({{"10", "settingsSeconds10"},
                        {"30", "settingsSeconds30"},
                        {"60", "settingsSeconds60"},
                        {"120", "settingsSeconds120"},
                        {"300", "settingsSeconds300"}})),
             item("domainTrustImageBlockEnabled", "settingsDomainTrustImageBlockTitle",
                  "settingsDomainTrustImageBlockDesc", T::switchSetting, b(true), block),
             item("domainTrustLinkWarningEnabled", "settingsDomainTrustLinkWarningTitle",
                  "settingsDomainTrustLinkWarningDesc", T::switchSetting, b(true), link),
             item("trustedDomains", "settingsTrustedDomainsTitle", "settingsTrustedDomainsDesc", T::custom, none,
                  verifiedUser),
             item("legacyAuthMode", "settingsLegacyAuthTitle", "settingsLegacyAuthDesc", T::switchSetting, b(false),
                  login),
             item("savedRsaKeys", "settingsRsaKeysTitle", "settingsRsaKeysDesc", T::navigation, none, vpnKey),
             item("allowMultipleInstances", "settingsAllowMultiInstanceTitle", "settingsAllowMultiInstanceDesc",
                  T::switchSetting, b(false), apps),
         }});
    // localStorage is the one item without an icon, and it has no description either, so a row
    // built from it must manage with both absent. For maxCachedRooms the same string serves as the
    // setting's key and as its title's text key; renaming one does not require renaming the other.
    out.append({SettingCategory::storage,
                QStringLiteral("settingsCategoryStorage"),
                storage,
                {
                    item("localStorage", "settingsLocalStorageTitle", nullptr, T::custom, none, std::nullopt),
                    item("maxCachedRooms", "maxCachedRooms", "maxCachedRoomsDesc", T::custom, n(50), storage),
                    item("autoLoadingStickers", "settingsAutoLoadStickersTitle", "settingsAutoLoadStickersDesc",
                         T::switchSetting, b(true), emojiEmotions),
                    item("chatStickerRecentTab", "settingsChatStickerRecentTabTitle",
                         "settingsChatStickerRecentTabDesc", T::switchSetting, b(true), history),
                }});
    // savedRsaKeysSecurity shows the same title and description as savedRsaKeys in the connection
    // category but needs a key of its own, because the index holds one item per key. The values of
    // browserSearchEngine double as engine ids: optionLabel() looks the engine up by them, so a
    // new choice must use an id that the engine list knows.
    out.append(
        {SettingCategory::security,
         QStringLiteral("settingsCategorySecurity"),
         security,
         {
             item("masterPassword", "settingsSecurityMasterPasswordTitle", "settingsSecurityMasterPasswordDesc",
                  T::custom, none, lock),
             item("biometricUnlock", "settingsSecurityBiometricTitle", "settingsSecurityBiometricDesc", T::custom,
                  b(false), fingerprint),
             item("lockNow", "settingsSecurityLockNowTitle", "settingsSecurityLockNowDesc", T::custom, none, lock),
             item("showOnLockScreen", "settingsShowOnLockScreenTitle", "settingsShowOnLockScreenDesc", T::switchSetting,
                  b(false), visibility),
             item("builtInKeyboardMode", "settingsBuiltInKeyboardTitle", "settingsBuiltInKeyboardDesc", T::dropdown,
                  s("never"), keyboard,
                  opts({{"never", "settingsBuiltInKeyboardNever"},
                        {"lock", "settingsBuiltInKeyboardLock"},
                        {"always", "settingsBuiltInKeyboardAlways"}})),
             item("linkOpenMode", "settingsLinkOpenModeTitle", "settingsLinkOpenModeDesc", T::dropdown, s("inapp"),
                  openInBrowser,
                  opts({{"inapp", "settingsLinkOpenModeInapp"}, {"external", "settingsLinkOpenModeExternal"}})),
             item("browserSearchEngine", "settingsBrowserSearchEngineTitle", "settingsBrowserSearchEngineDesc",
                  T::dropdown, s("bing"), search,
                  opts({{"bing", "settingsBrowserSearchEngineBing"},
                        {"duckduckgo", "settingsBrowserSearchEngineDuckduckgo"},
                        {"baidu", "settingsBrowserSearchEngineBaidu"}})),
             item("browserUserAgent", "settingsBrowserUserAgentTitle", "settingsBrowserUserAgentDesc", T::custom, s(""),
                  web),
             item("browserMixedContent", "settingsBrowserMixedContentTitle", "settingsBrowserMixedContentDesc",
                  T::dropdown, s("block"), security,
                  opts({{"block", "settingsBrowserMixedContentBlock"}, {"allow", "settingsBrowserMixedContentAllow"}})),
             item("launchInAppBrowser", "settingsLaunchBrowserTitle", "settingsLaunchBrowserDesc", T::navigation, none,
                  openInNew),
             item("savedRsaKeysSecurity", "settingsRsaKeysTitle", "settingsRsaKeysDesc", T::navigation, none, vpnKey),
         }});
    out.append({SettingCategory::drafts,
                QStringLiteral("settingsCategoryDrafts"),
                drafts,
                {
                    item("saveChatDrafts", "settingsSaveChatDraftsTitle", "settingsSaveChatDraftsDesc",
                         T::switchSetting, b(true), chat),
                    item("saveForumDrafts", "settingsSaveForumDraftsTitle", "settingsSaveForumDraftsDesc",
                         T::switchSetting, b(true), forum),
                }});
    // This category comes seventh, so categoryEntry() expects it at position 6. Several title keys
    // here lack the "settings" prefix, which is fine for items: only category titles are checked
    // for a prefix.
    out.append({SettingCategory::about,
                QStringLiteral("settingsCategoryAbout"),
                info,
                {
                    item("checkUpdateNow", "checkUpdateNowTitle", "checkUpdateNowDesc", T::custom, none, update),
                    item("appUpdateAutoCheckEnabled", "appUpdateAutoCheckTitle", "appUpdateAutoCheckDesc",
                         T::switchSetting, b(true), autorenew),
                    item("aboutApp", "settingsAboutAppTitle", nullptr, T::navigation, none, info),
                    item("permissionStatus", "permissionStatusTitle", "permissionStatusDesc", T::custom, none,
                         adminPanelSettings),
                }});
    return out;
}

// Maps each key to its item, children included, so that a lookup need not walk the categories. It
// is filled once, on first use, and only read afterwards.
const QHash<QString, const SettingsSchemaItem *> &itemIndex()
{
    static const QHash<QString, const SettingsSchemaItem *> index = [] {
        QHash<QString, const SettingsSchemaItem *> out;
        // The loops must bind by reference. The addresses taken below are those of the elements
        // inside the shared table; with a copied loop variable they would dangle as soon as the
        // iteration ended.
        for (const SettingsSchemaCategory &c : settingsSchema()) {
            for (const SettingsSchemaItem &i : c.items) {
                // QHash::insert replaces an existing entry, so if two items shared a key, the
                // later one would silently hide the earlier. Keys must be unique across categories
                // and children alike.
                out.insert(i.key, &i);
                // Only one level is followed: a child of a child would not be indexed.
                if (i.children) {
                    for (const SettingsSchemaItem &child : *i.children)
                        out.insert(child.key, &child);
                }
            }
        }
        return out;
    }();
    return index;
}

} // namespace

const QList<SettingsSchemaCategory> &settingsSchema()
{
    // A function-local static is initialised once, even when several threads arrive together.
    // Being const, the list never detaches, which keeps the references and pointers handed out
    // valid.
    static const QList<SettingsSchemaCategory> schema = buildSchema();
    return schema;
}

// Decides by key alone and leaves the table untouched, so a caller that lists items has to ask
// this for each one. Where mobile-only items are off, linkOpenMode is hidden while
// browserSearchEngine stays. A renamed key must be renamed in this list too, or its row would
// appear everywhere.
bool settingsItemVisible(const SettingsSchemaItem &item)
{
    // The built-in browser's rows show on the desktop too: they are its only way in.
    static const QStringList mobileOnly{QStringLiteral("notificationLevel"), QStringLiteral("lockscreenReply"),
                                        QStringLiteral("showOnLockScreen"),  QStringLiteral("builtInKeyboardMode"),
                                        QStringLiteral("linkOpenMode"),      QStringLiteral("permissionStatus")};
    return kShowMobileOnlyItems || !mobileOnly.contains(item.key);
}

// An unknown key gives a null pointer, the default that QHash::value returns, so callers must
// check before using the result. The pointer belongs to the table and must not be deleted.
const SettingsSchemaItem *findItem(const QString &key) { return itemIndex().value(key); }

// Walks the top-level items only. A child key such as "privateChat" therefore gives no category,
// just like an unknown key, although findItem() does find it.
std::optional<SettingCategory> categoryOf(const QString &key)
{
    for (const SettingsSchemaCategory &c : settingsSchema())
        for (const SettingsSchemaItem &i : c.items)
            if (i.key == key)
                return c.category;
    return std::nullopt;
}

// There is no fallback for a bad number: QList::at() requires a position inside the list, so a
// category that arrives as a plain int must be checked before it is cast and passed here.
const SettingsSchemaCategory &categoryEntry(SettingCategory category)
{
    return settingsSchema().at(static_cast<int>(category));
}

QString settingsText(const QString &key) { return L10n::instance().settingsText(key); }

// Any key without the prefix comes back unchanged: "settingsCategoryAbout" is looked up, while
// "settingsAboutAppTitle" would be returned as it stands.
QString settingsCategoryTitle(const QString &titleKey)
{
    // The category titles share the settings vocabulary; only those keys count as titles here.
    if (!titleKey.startsWith(QLatin1String("settingsCategory")))
        return titleKey;
    return L10n::instance().settingsText(titleKey);
}

// The label follows the language at the time of the call, so a caller that keeps it must ask again
// after a language change.
QString optionLabel(const SettingsSchemaItem &item, const SettingsOption &option)
{
    // The engines' label keys have no text of their own: their names are the engines'.
    if (item.key == QLatin1String("browserSearchEngine")) {
        // The lookup uses the stored value, such as "bing", and not the label key. If no engine
        // has that id, control falls through to the ordinary text lookup below, so the function
        // still returns something for it.
        if (const std::optional<SearchEngine> engine = SearchEngines::instance().byId(option.value))
            return textIn(engine->displayName, L10n::instance().language());
    }
    return settingsText(option.labelKey);
}

} // namespace pm::settingsschema
