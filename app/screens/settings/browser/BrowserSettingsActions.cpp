// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserSettingsActions.h"

#include "core/Detached.h"
#include "services/browser/SearchEngines.h"
#include "services/l10n/L10n.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

namespace pm {

namespace {

const LocalizedText kTexts[] = {
    {"userAgentTitle", "Custom User-Agent", "自定义 User-Agent", "定製 User-Agent"},
    {"userAgentHint", "Custom User-Agent string", "自定义 User-Agent 字符串", "定製 User-Agent 字串"},
    {"userAgentDefault", "Default (automatic)", "默认（自动）", "預設（自動）"},
    {"searchEngineTitle", "Search Engine", "搜索引擎", "搜索之引"},
    {"privacyPolicy", "Privacy Policy", "隐私政策", "隱私政策"},
    {"cancel", "Cancel", "取消", "罷"},
    {"confirm", "Confirm", "确认", "確認"},
};

QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key)); }

SettingsStore &store() { return SettingsStore::instance(); }

} // namespace

BrowserSettingsActions::BrowserSettingsActions(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &BrowserSettingsActions::textsChanged);
    connect(&L10n::instance(), &L10n::languageChanged, this, &BrowserSettingsActions::settingsChanged);
    connect(&store(), &SettingsStore::changed, this, [this](const QString &key) {
        if (key == settings::browserSearchEngine.key || key == settings::browserUserAgent.key)
            emit settingsChanged();
    });
}

QVariantMap BrowserSettingsActions::texts() const { return L10n::instance().texts(kTexts); }

QVariantList BrowserSettingsActions::engines() const
{
    QVariantList out;
    const QString language = L10n::instance().language();
    for (const SearchEngine &e : SearchEngines::instance().all())
        out.append(QVariantMap{{QStringLiteral("id"), e.id},
                               {QStringLiteral("name"), textIn(e.displayName, language)},
                               {QStringLiteral("privacyUrl"), e.privacyUrl}});
    return out;
}

QString BrowserSettingsActions::engineId() const
{
    const QString stored = store().get(settings::browserSearchEngine);
    return SearchEngines::instance().byId(stored) ? stored : SearchEngines::kDefaultId;
}

QString BrowserSettingsActions::engineName() const
{
    const std::optional<SearchEngine> e = SearchEngines::instance().byId(engineId());
    return e ? textIn(e->displayName, L10n::instance().language()) : QString();
}

QString BrowserSettingsActions::userAgent() const { return store().get(settings::browserUserAgent); }

QString BrowserSettingsActions::userAgentText() const
{
    const QString ua = userAgent();
    return ua.isEmpty() ? text("userAgentDefault") : ua;
}

void BrowserSettingsActions::chooseSearchEngine(const QString &id)
{
    runDetached(storeSearchEngine(id), QStringLiteral("AppSettingsScreen.chooseSearchEngine"));
}

void BrowserSettingsActions::setBrowserUserAgent(const QString &text)
{
    runDetached(storeUserAgent(text), QStringLiteral("AppSettingsScreen.setBrowserUserAgent"));
}

QCoro::Task<void> BrowserSettingsActions::storeSearchEngine(QString id)
{
    if (!SearchEngines::instance().byId(id))
        co_return;
    co_await store().set(settings::browserSearchEngine.key.toString(), id);
}

QCoro::Task<void> BrowserSettingsActions::storeUserAgent(QString text)
{
    co_await store().set(settings::browserUserAgent.key.toString(), text.trimmed());
}

} // namespace pm
