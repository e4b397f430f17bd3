// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettingsState.h"

#include "SettingsSearch.h"
#include "ThemeExtraction.h"
#include "core/Detached.h"
#include "core/Json.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "platform/WindowChannels.h"
#include "services/api/IpOverride.h"
#include "services/l10n/L10n.h"
#include "services/links/DomainTrust.h"
#include "services/settings/DraftStore.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/MediaProxy.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/FontCatalog.h"
#include "shell/theme/IconNames.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace pm {

using namespace settingsschema;

namespace {

// Each entry is a key followed by the same text in three languages. text() looks a key up in the
// current language, and texts() hands the table to QML as a map. The last seven keys double as the
// names in customColorRoles(), so the two lists have to change together.
const LocalizedText kTexts[] = {
    {"title", "Settings", "设置", "設"},
    {"search", "Search settings", "搜索设置", "搜尋設定"},
    {"close", "Close", "关闭", "閉"},
    {"noSettings", "No settings", "设置暂无", "無設可置"},
    {"noMatch", "No matching settings", "没有匹配的设置项", "無相符之設定"},
    {"notYet", "Not available in this version yet", "此版本暂未提供", "此版未備"},
    {"customFont", "Custom font", "自定义字体", "自定字體"},
    {"customFontLine", "Enter the name of the system font to use", "输入要使用的系统字体名称", "書欲用之系字體名"},
    {"customFontHint", "e.g. Segoe UI", "例如：Microsoft YaHei", "如：Microsoft YaHei"},
    {"resetColors", "Reset Custom Colors", "重置自定义颜色", "復自定色"},
    {"resetColorsQuestion", "Are you sure you want to reset all custom colors?", "确定要重置所有自定义颜色吗？",
     "確欲復所有自定色乎？"},
    {"cancel", "Cancel", "取消", "罷"},
    {"clear", "Clear", "清除", "清"},
    {"confirm", "Confirm", "确认", "確認"},
    {"selectBackground", "Select Background Image", "选择背景图片", "擇背景圖"},
    {"clearBackground", "Clear Background Image", "清除背景图片", "清背景圖"},
    {"themeFromBackground", "Generate Theme from Background", "从背景生成主题色", "自背景取主題色"},
    {"themeFromBackgroundLine", "Extract dominant color from background as theme color",
     "从背景图片提取主色调作为应用主题色", "自背景圖提主色為應用主題色"},
    {"previewOff", "Off", "关闭", "關"},
    {"previewCustom", "Custom", "自定义", "自定"},
    {"previewSizeInvalid", "Enter a whole number from 0 to 4096", "请输入 0 到 4096 之间的整数",
     "請書零至四千零九十六之整數"},
    {"backgroundSelected", "Background image selected", "已选择背景图片", "已擇背景圖"},
    {"backgroundCleared", "Background image cleared", "已清除背景图片", "已清背景圖"},
    {"backgroundUnreadable", "This picture cannot be read. Try another one.", "无法读取这张图片，请换一张",
     "此圖不可讀，請易之"},
    {"backgroundTooLarge", "This picture is larger than 100 megapixels. Choose a smaller one.",
     "这张图片超过一亿像素，请选择更小的图片", "此圖逾億像素，請擇其小者"},
    {"themeExtracted", "Theme colors extracted from background", "已从背景图片提取主题色", "已自背景圖提取主題色"},
    {"themeFailed", "Failed to extract colors from this image. Try another picture.",
     "无法从这张图片中提取配色，换一张试试", "呢張圖取唔到色，試下換一張"},
    {"operationFailed", "Operation failed, please retry", "操作失败，请重试", "操作未成，請重試"},
    {"rooms", " rooms", " 个", " 個"},
    {"seedColor", "Seed Color", "种子颜色", "種色"},
    {"primary", "Primary Color", "主要颜色", "主色"},
    {"secondary", "Secondary Color", "次要颜色", "次色"},
    {"tertiary", "Tertiary Color", "第三颜色", "三色"},
    {"surface", "Surface Color", "表面颜色", "表色"},
    {"background", "Background Color", "背景颜色", "底色"},
    {"error", "Error Color", "错误颜色", "錯色"},
};

// Tiles whose pages or dialogs come with later versions: shown by name, saying so.
const QStringList kNotBuilt{QStringLiteral("launchInAppBrowser")};

const QStringList kLabelDropdowns{QStringLiteral("language"),
                                  QStringLiteral("themeColor"),
                                  QStringLiteral("layoutMode"),
                                  QStringLiteral("messageDisplayStyle"),
                                  QStringLiteral("builtInKeyboardMode"),
                                  QStringLiteral("linkOpenMode"),
                                  QStringLiteral("browserMixedContent"),
                                  QStringLiteral("explicitSyncCooldownSeconds"),
                                  QStringLiteral("notificationLevel"),
                                  QStringLiteral("ipOverrideMode")};

SettingsStore &store() { return SettingsStore::instance(); }

// An item without an icon gives an empty string, so callers need no check of their own.
QString glyph(const std::optional<char16_t> &icon) { return icon ? icons::glyph(*icon) : QString(); }

// Rounds rather than truncates: 0.29 * 100 is 28.999999999999996 in floating point, which lround
// turns into "29%" where a plain cast would give 28.
QString percentText(double value) { return QString::number(std::lround(value * 100)) + u'%'; }

// These two sliders start at 0.1 instead of 0. buildRow() takes the drawn range from here and
// changePercentSetting() the written one, so a position the slider offers is also one that gets
// stored.
bool isLowFloor(const QString &key)
{
    return key == QLatin1String("windowOpacity") || key == QLatin1String("imageCompressionQuality");
}

// The stored value as a string, or the schema's default when the store has none. Radio and
// dropdown rows compare it with the raw option values, not with the labels on screen.
QString storedText(const SettingsSchemaItem &item)
{
    return store().get<QString>(item.key, item.defaultValue.toString());
}

} // namespace

// Shows a two-button alert and resumes with true only for the confirm button. The strings come by
// value because a coroutine that suspends must own what it uses later.
QCoro::Task<bool> askYesNo(QString title, QString message, QString cancel, QString confirm)
{
    QList<AlertAction> actions;
    // Each action carries the value the alert answers with: false for cancel, true for confirm.
    actions.append(AlertAction{std::move(cancel), false});
    actions.append(AlertAction{std::move(confirm), true, true});
    // The alert service takes the message before the title, the reverse of this function's own
    // parameters.
    QCoro::Task<QVariant> asking = AlertService::instance().showInfoAlert(std::move(message), std::move(title),
                                                                          actions);
    const QVariant answer = co_await std::move(asking);
    // An invalid QVariant converts to false, so an alert that ends without an answer counts as a
    // no.
    co_return answer.toBool();
}

// The quoted names are what QML delegates bind to, so renaming one breaks them without a compile
// error. Two differ from their fields: enabled is exposed as "active" and children as "entries",
// since Qt Quick's Item already has properties called enabled and children. The last function
// gives a row's identity, the setting's key.
SettingRowModel::SettingRowModel(QObject *parent)
    : RecordListModel(
        {{KeyRole, "key", [](const SettingRow &r) { return QVariant(r.key); }},
         {TileRole, "tile", [](const SettingRow &r) { return QVariant(r.tile); }},
         {TitleRole, "title", [](const SettingRow &r) { return QVariant(r.title); }},
         {DescriptionRole, "description", [](const SettingRow &r) { return QVariant(r.description); }},
         {IconRole, "icon", [](const SettingRow &r) { return QVariant(r.icon); }},
         {ValueRole, "value", [](const SettingRow &r) { return r.value; }},
         {LabelsRole, "labels", [](const SettingRow &r) { return QVariant(r.labels); }},
         {CurrentIndexRole, "currentIndex", [](const SettingRow &r) { return QVariant(r.currentIndex); }},
         {CurrentTextRole, "currentText", [](const SettingRow &r) { return QVariant(r.currentText); }},
         {EnabledRole, "active", [](const SettingRow &r) { return QVariant(r.enabled); }},
         {ValueTextRole, "valueText", [](const SettingRow &r) { return QVariant(r.valueText); }},
         {FromRole, "from", [](const SettingRow &r) { return QVariant(r.from); }},
         {ToRole, "to", [](const SettingRow &r) { return QVariant(r.to); }},
         {StepSizeRole, "stepSize", [](const SettingRow &r) { return QVariant(r.stepSize); }},
         {ChildrenRole, "entries", [](const SettingRow &r) { return QVariant(r.children); }}},
        [](const SettingRow &r) { return r.key; }, parent)
{}

// A category row is identified by its number written as a string, which stays the same when the
// language changes and the titles are rebuilt.
SettingsCategoryModel::SettingsCategoryModel(QObject *parent)
    : RecordListModel(
        {{CategoryRole, "category", [](const SettingsCategoryRow &r) { return QVariant(r.category); }},
         {TitleRole, "title", [](const SettingsCategoryRow &r) { return QVariant(r.title); }},
         {IconRole, "icon", [](const SettingsCategoryRow &r) { return QVariant(r.icon); }}},
        [](const SettingsCategoryRow &r) { return QString::number(r.category); }, parent)
{}

// A hit carries both its own key and its category's number; chooseHit() needs the number to open
// the right page.
SettingsHitModel::SettingsHitModel(QObject *parent)
    : RecordListModel(
        {{KeyRole, "key", [](const SettingsHitRow &r) { return QVariant(r.key); }},
         {CategoryRole, "category", [](const SettingsHitRow &r) { return QVariant(r.category); }},
         {TitleRole, "title", [](const SettingsHitRow &r) { return QVariant(r.title); }},
         {CategoryTitleRole, "categoryTitle", [](const SettingsHitRow &r) { return QVariant(r.categoryTitle); }},
         {IconRole, "icon", [](const SettingsHitRow &r) { return QVariant(r.icon); }}},
        [](const SettingsHitRow &r) { return r.key; }, parent)
{}

// Binds each port to the running application's singletons. The state object reaches these side
// effects only through the ports, so another set can be passed to its second constructor; settings
// and translations are still read from their singletons directly.
AppSettingsPorts AppSettingsPorts::live()
{
    AppSettingsPorts p;
    p.shutdownMediaProxy = [] { return MediaProxy::instance().shutdown(); };
    p.clearDrafts = [](QString family) { return DraftStore::instance().clear(std::move(family)); };
    p.setWindowOpacity = [](double opacity) {
        // The channel is looked up on each call, and a missing or unavailable window manager only
        // logs a warning. The opacity setting itself is stored separately, so it is kept even
        // then.
        auto *wm = platform::channel<platform::WindowManagerChannel>(platform::names::kWindowManager);
        if (wm && wm->isAvailable())
            wm->setOpacity(opacity);
        else
            appLogger().warning(QStringLiteral("AppSettingsScreen.setSliderValue: no window manager for the opacity"));
    };
    p.applyIpOverrideMode = [](QString mode) { IpOverrideStore::instance().setMode(ipOverrideModeFromName(mode)); };
    p.resetTrustedDomains = [] { return DomainTrust::instance().resetTrustedDomains(); };
    p.confirm = [](QString title, QString message) {
        // The language is read when the question is asked, so the buttons follow a language change
        // made since the ports were built.
        const QString language = L10n::instance().language();
        return askYesNo(std::move(title), std::move(message), lookupText(kTexts, QStringLiteral("cancel"), language),
                        lookupText(kTexts, QStringLiteral("confirm"), language));
    };
    p.pickImage = [] { return platform::pickImagePath(QStringLiteral("AppSettingsScreen.pickBackgroundImage")); };
    p.notify = [](QString text, bool error) {
        SnackbarService::instance().show(text, error ? SnackbarService::Error : SnackbarService::Success);
    };
    return p;
}

// Preset limits in MiB, where 0 means off. The order matters: buildRow() and selectPreviewSize()
// treat a position in this list as the index in the drop-down, and the position just past the end,
// 5, is the "Custom" entry.
const QList<qint64> &AppSettingsState::previewSizeChoices()
{
    static const QList<qint64> choices{0, 1, 10, 50, 100};
    return choices;
}

// A role name serves three purposes: the key in the stored colour object, the key of its label in
// kTexts, and the check in setCustomColor(), which refuses names not listed here.
const QStringList &AppSettingsState::customColorRoles()
{
    static const QStringList roles{QStringLiteral("seedColor"), QStringLiteral("primary"), QStringLiteral("secondary"),
                                   QStringLiteral("tertiary"),  QStringLiteral("surface"), QStringLiteral("background"),
                                   QStringLiteral("error")};
    return roles;
}

AppSettingsState::AppSettingsState(QObject *parent) : AppSettingsState(AppSettingsPorts::live(), parent) {}

// Loading the store runs detached, so the first rebuild() may show defaults. The loadedChanged
// handler then reads everything again.
AppSettingsState::AppSettingsState(AppSettingsPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_categories(this), m_rows(this), m_hits(this)
{
    runDetached(store().ensureLoaded(), QStringLiteral("AppSettingsScreen.initState"));
    m_customFontName = store().get(settings::customFontName);
    // Any changed key rebuilds all rows, because one setting can alter another's row: themeColor
    // decides whether customTheme shows its colours, and layoutMode enables the threshold sliders.
    // The setters therefore only write and leave the redraw to this signal.
    connect(&store(), &SettingsStore::changed, this, [this](const QString &key) {
        rebuild();
        if (key == QLatin1String("layoutMode") || key == QLatin1String("wideScreenThreshold"))
            emit layoutChanged();
    });
    // The custom font name is kept as a member, so it has to be copied again once the real
    // settings are in; the rows read the store themselves.
    connect(&store(), &SettingsStore::loadedChanged, this, [this] {
        m_customFontName = store().get(settings::customFontName);
        emit customFontNameChanged();
        rebuild();
        emit layoutChanged();
    });
    // Rows and hits hold finished, translated strings, so both models must be filled again for a
    // new language.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        rebuild();
        rebuildHits();
    });
    rebuild();
}

// Coroutines that outlive this object hold their own copy of the shared pointer. The flag stays
// readable after destruction and tells them not to touch members any more.
AppSettingsState::~AppSettingsState() { *m_alive = false; }

// Adds "previewLabels", built from the preset sizes: "Off", "1 MiB", "10 MiB", "50 MiB", "100
// MiB". The "Custom" entry is not part of it; buildRow() appends that one.
QVariantMap AppSettingsState::texts() const
{
    QVariantMap map = L10n::instance().texts(kTexts);
    QStringList previewLabels;
    for (const qint64 size : previewSizeChoices())
        previewLabels.append(size == 0 ? map.value(QStringLiteral("previewOff")).toString()
                                       : QString::number(size) + QStringLiteral(" MiB"));
    map.insert(QStringLiteral("previewLabels"), previewLabels);
    return map;
}

QString AppSettingsState::text(const char *key) const
{
    return lookupText(kTexts, QString::fromLatin1(key), L10n::instance().language());
}

void AppSettingsState::notify(const QString &text, bool error)
{
    if (m_ports.notify)
        m_ports.notify(text, error);
}

// Stores a value without waiting and drops the result. The rows change later, when the store
// reports the new value.
void AppSettingsState::write(const QString &key, const QVariant &value)
{
    runDetached(
        [](QString k, QVariant v) -> QCoro::Task<void> {
            (void)co_await store().setVariant(std::move(k), std::move(v));
        }(key, value),
        QStringLiteral("AppSettingsScreen.write"));
}

void AppSettingsState::setBusy(bool on)
{
    if (m_busy == on)
        return;
    m_busy = on;
    emit busyChanged();
}

// m_selected is a position in settingsSchema(), and rebuild() reads that position without a check
// of its own. The range test here is what keeps that access valid; selecting the current category
// again does nothing.
void AppSettingsState::selectCategory(int category)
{
    if (category < 0 || category >= settingsSchema().size() || category == m_selected)
        return;
    m_selected = category;
    emit selectedCategoryChanged();
    rebuild();
}

// Leaving search also clears the query, so the next search starts empty. The hits are rebuilt
// before the signal, so listeners find the model already up to date.
void AppSettingsState::setSearchMode(bool on)
{
    if (on == m_searchMode)
        return;
    m_searchMode = on;
    if (!on)
        m_query.clear();
    rebuildHits();
    emit searchChanged();
}

// The query is kept outside search mode too, but rebuildHits() yields no rows until the mode is
// on.
void AppSettingsState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    rebuildHits();
    emit searchChanged();
}

void AppSettingsState::chooseHit(int row)
{
    if (row < 0 || row >= m_hits.rowCount())
        return;
    // The category must be read before search mode ends, because setSearchMode(false) empties
    // m_hits and the row would be gone.
    const int category = m_hits.at(row).category;
    setSearchMode(false);
    // The hit holds the category's enum value, while selectCategory() expects a position in the
    // schema. This works only as long as the schema lists its categories in enum order.
    selectCategory(category);
}

// Outside search mode the list stays empty, which clears the model. A hit without an icon of its
// own borrows its category's.
void AppSettingsState::rebuildHits()
{
    QList<SettingsHitRow> rows;
    if (m_searchMode) {
        for (const SettingsSearchHit &hit : searchSettings(m_query)) {
            rows.append({hit.item->key, int(hit.category->category), settingsText(hit.item->titleKey),
                         settingsCategoryTitle(hit.category->titleKey),
                         hit.item->icon ? glyph(hit.item->icon) : icons::glyph(hit.category->icon)});
        }
    }
    m_hits.setRows(rows);
}

QString AppSettingsState::layoutMode() const { return store().get(settings::layoutMode); }

int AppSettingsState::wideScreenThreshold() const { return int(store().get(settings::wideScreenThreshold)); }

// "forceWide" ignores the width, and "auto" compares it with the threshold, which itself counts as
// wide: with 800 stored, 800 is wide and 799 is not. Any other mode is narrow.
bool AppSettingsState::isWide(double width) const
{
    const QString mode = layoutMode();
    return mode == QLatin1String("forceWide") || (mode == QLatin1String("auto") && width >= wideScreenThreshold());
}

QStringList AppSettingsState::fontValues() const { return fontcatalog::fontChoices(); }

// Replaces a font value that the catalog maps to a newer one. The write can lead back here through
// the changed signal and rebuild(), so the catalog must give no migration for a value it has
// itself produced, or this would repeat.
void AppSettingsState::migrateFontValue()
{
    const QString stored = store().get(settings::fontFamily);
    if (const std::optional<QString> migrated = fontcatalog::migratedFontValue(stored))
        write(settings::fontFamily.key.toString(), *migrated);
}

// Fills the category list and the rows of the selected category from the schema and the store. It
// runs on every store change, so it must stay cheap and must not write unconditionally.
void AppSettingsState::rebuild()
{
    QList<SettingsCategoryRow> categories;
    for (const SettingsSchemaCategory &c : settingsSchema())
        categories.append({int(c.category), settingsCategoryTitle(c.titleKey), icons::glyph(c.icon)});
    m_categories.setRows(categories);

    const SettingsSchemaCategory &category = settingsSchema().at(m_selected);
    // Migration waits for the loaded store: before that, the value read may be a default, and
    // writing its replacement could overwrite the user's real choice.
    if (category.category == SettingCategory::appearance && store().isLoaded())
        migrateFontValue();
    QList<SettingRow> rows;
    for (const SettingsSchemaItem &item : category.items)
        if (settingsItemVisible(item))
            rows.append(buildRow(item));
    m_rows.setRows(rows);
}

// Turns one schema item into what a delegate draws; row.tile chooses the delegate. Keys with tiles
// of their own are handled first, whatever their type, then the item's type decides, and custom
// items fall out of the switch to the key checks below. A new special key placed after the switch
// is reached only if its type is custom.
SettingRow AppSettingsState::buildRow(const SettingsSchemaItem &item) const
{
    SettingRow row;
    row.key = item.key;
    row.title = settingsText(item.titleKey);
    row.description = item.descKey ? settingsText(*item.descKey) : QString();
    row.icon = glyph(item.icon);
    const QString &key = item.key;

    // Tiles that draw themselves: the storage page, the status row and the self-check's entry.
    if (key == QLatin1String("localStorage") || key == QLatin1String("connectionStatus")
        || key == QLatin1String("connectivitySelfCheck") || key == QLatin1String("checkUpdateNow")
        || key == QLatin1String("aboutApp")) {
        row.tile = key;
        return row;
    }
    // Both RSA key tiles open the key management page.
    if (key == QLatin1String("savedRsaKeys") || key == QLatin1String("savedRsaKeysSecurity")) {
        row.tile = QStringLiteral("rsaKeys");
        return row;
    }
    // The built-in browser's rows draw themselves: its engine and user agent open their dialogs,
    // the last row opens the browser.
    if (key == QLatin1String("browserSearchEngine")) {
        row.tile = QStringLiteral("searchEngine");
        return row;
    }
    if (key == QLatin1String("browserUserAgent")) {
        row.tile = QStringLiteral("userAgent");
        return row;
    }
    if (key == QLatin1String("launchInAppBrowser")) {
        row.tile = QStringLiteral("launchBrowser");
        return row;
    }
    if (kNotBuilt.contains(key)) {
        row.tile = QStringLiteral("placeholder");
        row.valueText = text("notYet");
        return row;
    }
    switch (item.type) {
    case SettingType::switchSetting:
        row.tile = QStringLiteral("switch");
        row.value = store().get<bool>(key, item.defaultValue.toBool());
        return row;
    case SettingType::radio: {
        row.tile = QStringLiteral("radio");
        const QString current = storedText(item);
        // An absent option list is treated as an empty one, giving a radio tile without labels.
        for (const SettingsOption &o : item.options.value_or(QList<SettingsOption>{})) {
            // The number of labels so far is the index that the option about to be appended will
            // get.
            if (o.value == current)
                row.currentIndex = int(row.labels.size());
            row.labels.append(optionLabel(item, o));
        }
        row.value = current;
        return row;
    }
    case SettingType::dropdown: {
        const QString current = storedText(item);
        row.value = current;
        if (key == QLatin1String("fontFamily")) {
            row.tile = QStringLiteral("font");
            // Shows the migrated name even before migrateFontValue() has stored it, so the
            // drop-down does not jump when the write arrives.
            const QString shown = fontcatalog::migratedFontValue(current).value_or(current);
            const QStringList &choices = fontcatalog::fontChoices();
            row.currentIndex = int(choices.indexOf(shown));
            if (row.currentIndex < 0)
                row.currentIndex = 0; // an uninstalled font shows as the system default
            row.value = shown;
            for (const QString &choice : choices)
                row.labels.append(fontcatalog::fontChoiceLabel(choice));
            row.currentText = row.labels.value(row.currentIndex);
            return row;
        }
        // A drop-down with children and a present but empty option list is really a group of
        // switches. The children are read as booleans and packed as maps, since they are not rows
        // of the model themselves.
        if (item.children && item.options && item.options->isEmpty()) {
            row.tile = QStringLiteral("group");
            for (const SettingsSchemaItem &child : *item.children) {
                row.children.append(QVariantMap{
                    {QStringLiteral("key"), child.key},
                    {QStringLiteral("title"), settingsText(child.titleKey)},
                    {QStringLiteral("description"), child.descKey ? settingsText(*child.descKey) : QString()},
                    {QStringLiteral("icon"), glyph(child.icon)},
                    {QStringLiteral("value"), store().get<bool>(child.key, child.defaultValue.toBool())}});
            }
            return row;
        }
        row.tile = key == QLatin1String("theme") ? QStringLiteral("themeToggle") : QStringLiteral("labelDropdown");
        for (const SettingsOption &o : item.options.value_or(QList<SettingsOption>{})) {
            // The index test keeps the first matching option, should two options share a value.
            if (o.value == current && row.currentIndex < 0)
                row.currentIndex = int(row.labels.size());
            row.labels.append(optionLabel(item, o));
        }
        // A value of an older version stays stored and shows as itself.
        row.currentText = row.currentIndex >= 0 ? row.labels.at(row.currentIndex) : settingsText(current);
        return row;
    }
    case SettingType::navigation: row.tile = QStringLiteral("navigation"); return row;
    case SettingType::slider: {
        // With compression off, the quality has no effect to show. The row stays in the model as
        // an "empty" tile, and returns as a slider when the switch's change triggers a rebuild.
        if (key == QLatin1String("imageCompressionQuality") && !store().get(settings::imageCompressionEnabled)) {
            row.tile = QStringLiteral("empty");
            return row;
        }
        row.tile = QStringLiteral("percentSlider");
        const double value = store().get<double>(key, item.defaultValue.toDouble());
        row.from = isLowFloor(key) ? 0.1 : 0.0;
        row.to = 1.0;
        row.stepSize = 0.025;
        // The slider's position is clamped to its range, so a stored 0.05 for windowOpacity puts
        // the handle at 0.1.
        row.value = std::clamp(value, row.from, row.to);
        row.valueText = percentText(value);
        return row;
    }
    // Custom items have no common shape; the checks after the switch tell them apart by key.
    case SettingType::custom: break;
    }

    if (key == QLatin1String("wideScreenThreshold") || key == QLatin1String("splitScreenThreshold")) {
        row.tile = QStringLiteral("intSlider");
        const qint64 value = store().get<qint64>(key, item.defaultValue.toLongLong());
        row.from = 400;
        row.to = 1200;
        row.stepSize = 50;
        // The same 400 to 1200 bounds as in changeLayoutThreshold(): a stored 1300 is drawn at
        // 1200 and labelled "1200 px". The limits in the two places need to stay equal.
        row.value = double(std::clamp<qint64>(value, 400, 1200));
        row.valueText = QString::number(std::clamp<qint64>(value, 400, 1200)) + QStringLiteral(" px");
        // The thresholds matter only when the layout follows the window's width, so the sliders
        // are active in "auto" mode alone.
        row.enabled = store().get(settings::layoutMode) == QLatin1String("auto");
        return row;
    }
    if (key == QLatin1String("maxCachedRooms")) {
        row.tile = QStringLiteral("intSlider");
        const qint64 value = store().get(settings::maxCachedRooms);
        // The range matches the clamp in changeMaxCachedRooms(); widening one without the other
        // would make the slider offer values that are not stored.
        row.from = 10;
        row.to = 200;
        row.stepSize = 10;
        row.value = double(std::clamp<qint64>(value, 10, 200));
        row.valueText = QString::number(value) + text("rooms");
        return row;
    }
    if (key == QLatin1String("automaticPreviewMaxMiB")) {
        row.tile = QStringLiteral("previewSize");
        const qint64 value = store().get(settings::automaticPreviewMaxMiB);
        row.value = value;
        const QStringList presets = texts().value(QStringLiteral("previewLabels")).toStringList();
        row.labels = presets;
        row.labels.append(text("previewCustom"));
        // A size that is no preset gives -1: for 25 no entry is selected and currentText reads "25
        // MiB". For 10 the index is 2.
        row.currentIndex = int(previewSizeChoices().indexOf(value));
        row.currentText = value == 0 ? text("previewOff") : QString::number(value) + QStringLiteral(" MiB");
        return row;
    }
    if (key == QLatin1String("customTheme")) {
        // The colour rows appear only while the theme colour is "custom"; otherwise the item keeps
        // its place as an empty tile.
        if (store().get(settings::themeColor) != QLatin1String("custom")) {
            row.tile = QStringLiteral("empty");
            return row;
        }
        row.tile = QStringLiteral("customColors");
        for (const QString &role : customColorRoles()) {
            // A role without a usable stored colour carries an invalid QVariant, so the delegate
            // must cope with an undefined colour.
            row.children.append(QVariantMap{{QStringLiteral("role"), role},
                                            {QStringLiteral("name"), text(role.toLatin1().constData())},
                                            {QStringLiteral("color"), customColor(role)}});
        }
        return row;
    }
    if (key == QLatin1String("trustedDomains") || key == QLatin1String("ipOverrideDomains")
        || key == QLatin1String("ipOverrideEntries")) {
        row.tile = QStringLiteral("connectionList");
        return row;
    }
    // Tiles that draw themselves from the service behind them.
    if (key == QLatin1String("permissionStatus") || key == QLatin1String("masterPassword")
        || key == QLatin1String("biometricUnlock") || key == QLatin1String("lockNow")) {
        row.tile = key;
        return row;
    }
    if (key == QLatin1String("backgroundImage")) {
        row.tile = QStringLiteral("background");
        row.value = store().get(settings::backgroundImagePath);
        return row;
    }
    // A custom item that no check above knows draws nothing instead of failing.
    row.tile = QStringLiteral("empty");
    return row;
}

void AppSettingsState::changeSwitch(const QString &key, bool value)
{
    runDetached(runChangeSwitch(key, value), QStringLiteral("AppSettingsScreen.changeSwitch"));
}

// Stores the switch first and cleans up afterwards, so services that are shut down or cleared
// already find the new value. Only switching off has anything to clean up: the media proxy is
// stopped, or the drafts of the matching family are deleted.
QCoro::Task<void> AppSettingsState::runChangeSwitch(QString key, bool value)
{
    co_await store().set(key, value);
    // The lock-screen hook of mobile builds answers yes at once on the desktop.
    if (value)
        co_return;
    if (key == settings::mediaProxyEnabled.key && m_ports.shutdownMediaProxy)
        co_await m_ports.shutdownMediaProxy();
    if (key == settings::saveChatDrafts.key && m_ports.clearDrafts)
        co_await m_ports.clearDrafts(DraftStore::kChatFamily);
    else if (key == settings::saveForumDrafts.key && m_ports.clearDrafts)
        co_await m_ports.clearDrafts(DraftStore::kForumFamily);
}

// The view sends back the label it shows, so the option is found by comparing labels in the
// current language, and its raw value is what gets stored. Labels within one item must differ,
// since the first match wins; an unknown key or label changes nothing.
void AppSettingsState::selectOption(const QString &key, const QString &label)
{
    const SettingsSchemaItem *item = findItem(key);
    if (!item || !item->options)
        return;
    for (const SettingsOption &o : *item->options) {
        if (optionLabel(*item, o) != label)
            continue;
        if (key == QLatin1String("ipOverrideMode")) {
            // The override store writes the mode itself, then applies it.
            runDetached(
                [](QString value, std::function<void(QString)> apply) -> QCoro::Task<void> {
                    // The write is awaited before the mode is applied, so code that reacts to the
                    // new mode can read it from the store. Value and callback travel as parameters
                    // and do not depend on this object surviving.
                    co_await store().set(QStringLiteral("ipOverrideMode"), value);
                    if (apply)
                        apply(value);
                }(o.value, m_ports.applyIpOverrideMode),
                QStringLiteral("AppSettingsScreen.setIpOverrideMode"));
        } else {
            write(key, o.value);
        }
        return;
    }
}

// Clamps before storing: 0.05 becomes 0.1 for windowOpacity but stays 0.05 for a slider with a
// zero floor, and 1.4 becomes 1.0.
void AppSettingsState::changePercentSetting(const QString &key, double value)
{
    const double floor = isLowFloor(key) ? 0.1 : 0.0;
    const double v = std::clamp(value, floor, 1.0);
    write(key, v);
    // The window follows the slider at once, with the clamped value, without waiting for the
    // store.
    if (key == settings::windowOpacity.key && m_ports.setWindowOpacity)
        m_ports.setWindowOpacity(v);
}

// Rounds first and clamps second: 612.4 is stored as 612 and 1250 as 1200. The value is written as
// qint64 because buildRow() reads it back as one.
void AppSettingsState::changeLayoutThreshold(const QString &key, double value)
{
    write(key, QVariant::fromValue<qint64>(std::clamp<qint64>(std::llround(value), 400, 1200)));
}

// Rounded and limited like the layout thresholds, here to 10 through 200.
void AppSettingsState::changeMaxCachedRooms(double value)
{
    write(settings::maxCachedRooms.key.toString(),
          QVariant::fromValue<qint64>(std::clamp<qint64>(std::llround(value), 10, 200)));
}

// True means only that "Custom" was picked, so the caller should ask for a number; nothing is
// written then. False covers both a stored preset and an index out of range: index 2 stores 10 and
// returns false, index 5 returns true, and -1 does nothing.
bool AppSettingsState::selectPreviewSize(int index)
{
    if (index == previewSizeChoices().size())
        return true;
    if (index < 0 || index > previewSizeChoices().size())
        return false;
    write(settings::automaticPreviewMaxMiB.key.toString(), QVariant::fromValue<qint64>(previewSizeChoices().at(index)));
    return false;
}

// Returns true once a valid size is handed to the store, false so that the caller can show the
// error. Surrounding spaces are accepted: " 25 " stores 25, and "0" turns previews off.
bool AppSettingsState::enterCustomPreviewSize(const QString &text)
{
    // One to four plain digits: "-1", "2.5", "12345" and an empty field all fail here. Four digits
    // always fit the conversion, but they still allow 9999, so the upper limit needs its own test
    // below.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return false;
    const qint64 size = t.toLongLong();
    if (size > kMaxCustomPreviewMiB)
        return false;
    write(settings::automaticPreviewMaxMiB.key.toString(), QVariant::fromValue<qint64>(size));
    return true;
}

void AppSettingsState::selectFont(const QString &value)
{
    runDetached(runSelectFont(value), QStringLiteral("AppSettingsScreen.selectFont"));
}

QCoro::Task<void> AppSettingsState::runSelectFont(QString value)
{
    // Only the offered choices are stored: a name from elsewhere would never load.
    if (!fontcatalog::fontChoices().contains(value))
        co_return;
    // For the custom choice, the family to load is the name the user typed, while the stored value
    // remains the marker kCustom. An empty custom name skips the loading, yet the choice is still
    // saved.
    const QString family = value == fontcatalog::kCustom ? store().get(settings::customFontName) : value;
    // Loading is requested before the value is stored, since the store's change signal is what
    // makes others pick up the new font.
    if (!family.isEmpty())
        (void)fontcatalog::loadFontFamily(family);
    co_await store().set(settings::fontFamily.key.toString(), value);
}

// The member changes and signals at once, so the field does not wait for the store; the equality
// test stops a binding from echoing the same text back as another write.
void AppSettingsState::setCustomFontName(const QString &name)
{
    if (name == m_customFontName)
        return;
    m_customFontName = name;
    emit customFontNameChanged();
    write(settings::customFontName.key.toString(), name);
}

// Colours are stored as unsigned 32-bit ARGB numbers: 4278190335 is 0xFF0000FF, an opaque blue. A
// missing or non-integer entry, or one outside 32 bits, gives an invalid QVariant, which means
// that no colour is set.
QVariant AppSettingsState::customColor(const QString &role) const
{
    const std::optional<Json> colors = store().getJson(kCustomColorsKey);
    if (!colors)
        return {};
    const std::optional<qint64> argb = json::integer(*colors, role.toStdString());
    if (!argb || *argb < 0 || *argb > 0xFFFFFFFFLL)
        return {};
    // fromRgba keeps the alpha byte, which QColor's constructor from a QRgb would ignore.
    return QColor::fromRgba(QRgb(quint32(*argb)));
}

void AppSettingsState::setCustomColor(const QString &role, const QColor &color)
{
    if (!customColorRoles().contains(role) || !color.isValid())
        return;
    // The whole object is read, changed and written back, so the other roles keep their colours. A
    // missing object starts out empty.
    Json colors = store().getJson(kCustomColorsKey).value_or(Json::object());
    // Going through quint32 keeps the number positive. As a signed 32-bit value an opaque colour
    // would be negative, and customColor() rejects negative numbers.
    colors[role.toStdString()] = qint64(quint32(color.rgba()));
    runDetached(store().setJson(kCustomColorsKey, colors), QStringLiteral("AppSettingsScreen.pickCustomColor"));
}

void AppSettingsState::clearCustomColor(const QString &role)
{
    std::optional<Json> colors = store().getJson(kCustomColorsKey);
    if (!colors)
        return;
    colors->erase(role.toStdString());
    // When the last colour goes, none is stored in place of an empty object, so "no custom
    // colours" has one form.
    if (colors->empty())
        colors.reset();
    runDetached(store().setJson(kCustomColorsKey, colors), QStringLiteral("AppSettingsScreen.pickCustomColor"));
}

void AppSettingsState::resetCustomColors()
{
    runDetached(runResetCustomColors(), QStringLiteral("AppSettingsScreen.resetCustomColors"));
}

QCoro::Task<void> AppSettingsState::runResetCustomColors()
{
    // The flag is copied while the object surely exists; after a suspension, reading m_alive
    // itself could already touch freed memory.
    const std::shared_ptr<bool> alive = m_alive;
    const QString title = text("resetColors");
    bool yes = false;
    // Without a confirm port the answer stays no, so nothing is deleted unasked.
    if (m_ports.confirm)
        yes = co_await m_ports.confirm(title, text("resetColorsQuestion"));
    if (!yes)
        co_return;
    co_await store().remove(kCustomColorsKey);
    // The removal is finished even if the screen closed meanwhile; only the message needs the
    // object.
    if (*alive)
        notify(title, false);
}

void AppSettingsState::pickBackgroundImage()
{
    runDetached(runPickBackgroundImage(), QStringLiteral("AppSettingsScreen.pickBackgroundImage"));
}

QCoro::Task<void> AppSettingsState::runPickBackgroundImage()
{
    if (!m_ports.pickImage)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<QString> path = co_await m_ports.pickImage();
    // A cancelled dialog gives no path. If the screen closed while the dialog was open, the choice
    // is dropped, because useBackgroundImage() works on this object.
    if (!path || !*alive)
        co_return;
    (void)co_await useBackgroundImage(*path);
}

// Checks the picture before storing its path, so a file that is unreadable or too large leaves the
// previous background in place. Returns true once the path has been written. The path is taken by
// value, as it is needed after the suspension.
QCoro::Task<bool> AppSettingsState::useBackgroundImage(QString path)
{
    const std::shared_ptr<bool> alive = m_alive;
    setBusy(true);
    const std::optional<themeextraction::ImageError> error = co_await themeextraction::checkBackgroundImage(path);
    if (!*alive)
        co_return false;
    // Cleared before the result is looked at, so the error path cannot leave the screen busy.
    setBusy(false);
    if (error) {
        notify(text(*error == themeextraction::ImageError::tooLarge ? "backgroundTooLarge" : "backgroundUnreadable"),
               true);
        co_return false;
    }
    co_await store().set(settings::backgroundImagePath.key.toString(), path);
    if (*alive)
        notify(text("backgroundSelected"), false);
    co_return true;
}

// The message appears at once; the removal runs detached and is not awaited.
void AppSettingsState::clearBackgroundImage()
{
    runDetached(store().remove(settings::backgroundImagePath.key.toString()),
                QStringLiteral("AppSettingsScreen.clearBackgroundImage"));
    notify(text("backgroundCleared"), false);
}

void AppSettingsState::generateThemeFromBackground()
{
    runDetached(runGenerateTheme(), QStringLiteral("AppSettingsScreen.generateThemeFromBackground"));
}

QCoro::Task<void> AppSettingsState::runGenerateTheme()
{
    const std::shared_ptr<bool> alive = m_alive;
    const QString path = store().get(settings::backgroundImagePath);
    // Without a background picture there is nothing to extract from, and the call ends without a
    // message.
    if (path.isEmpty())
        co_return;
    setBusy(true);
    const std::variant<Json, themeextraction::ImageError> result = co_await themeextraction::extractThemeColors(path);
    // The result is still handled when the screen is gone: failures are logged and colours stored,
    // and only busy state and messages are skipped.
    if (*alive)
        setBusy(false);
    if (const auto *error = std::get_if<themeextraction::ImageError>(&result)) {
        appLogger().error(QStringLiteral("Failed to generate theme from image"),
                          *error == themeextraction::ImageError::tooLarge ? QStringLiteral("over 100 megapixels")
                                                                          : QStringLiteral("Failed to decode image"));
        if (*alive)
            notify(text("themeFailed"), true);
        co_return;
    }
    // The colours go in before the theme switches to "custom"; the other way round, the custom
    // theme would be active for a moment with the old colours or none.
    co_await store().setJson(kCustomColorsKey, std::get<Json>(result));
    co_await store().set(settings::themeColor.key.toString(), QStringLiteral("custom"));
    if (*alive)
        notify(text("themeExtracted"), false);
}

void AppSettingsState::resetTrustedDomains()
{
    runDetached(runResetTrustedDomains(), QStringLiteral("AppSettingsScreen.resetTrustedDomains"));
}

QCoro::Task<void> AppSettingsState::runResetTrustedDomains()
{
    if (m_ports.resetTrustedDomains)
        co_await m_ports.resetTrustedDomains();
}

} // namespace pm
