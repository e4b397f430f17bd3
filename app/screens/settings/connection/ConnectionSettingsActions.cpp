// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConnectionSettingsActions.h"

#include "core/Log.h"
#include "screens/settings/SettingsListText.h"
#include "services/api/IpOverride.h"
#include "services/l10n/L10n.h"
#include "services/links/DomainTrust.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>

namespace pm {

namespace {

const LocalizedText kTexts[] = {
    {"cancel", "Cancel", "取消", "罷"},
    {"confirm", "Confirm", "确认", "確認"},
    {"resetDefault", "Reset to Default", "恢复默认", "恢復預設"},
    {"resetQuestion",
     "This clears your custom trusted domains and restores the built-in default list. Sites you already trusted "
     "will ask for confirmation again.",
     "将清空自定义信任域名并恢复为内置默认名单，此前已放行的站点需要重新确认。",
     "將清空自訂信任網域並恢復為內建預設名單，先前已放行的網站需要重新確認。"},
    {"entriesHint", "1.2.3.4:443", "1.2.3.4:443", "1.2.3.4:443"},
    {"notAnAddress", "Not an IP address: ", "不是 IP 地址：", "非 IP 址："},
};

QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key)); }

QStringList entryTexts()
{
    QStringList out;
    for (const IpOverrideEntry &e : IpOverrideStore::instance().loadEntries())
        out.append(settingsschema::formatIpOverrideEntry(e));
    return out;
}

} // namespace

ConnectionSettingsActions::ConnectionSettingsActions(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &ConnectionSettingsActions::textsChanged);
    connect(&DomainTrust::instance(), &DomainTrust::changed, this, &ConnectionSettingsActions::trustChanged);
    connect(&IpOverrideStore::instance(), &IpOverrideStore::changed, this, &ConnectionSettingsActions::overrideChanged);
}

QString ConnectionSettingsActions::trustedDomainsSummary(const QStringList &patterns)
{
    QString summary = patterns.mid(0, 3).join(QStringLiteral(", "));
    if (patterns.size() > 3)
        summary += QStringLiteral("  (+%1)").arg(patterns.size() - 3);
    return summary;
}

QVariantMap ConnectionSettingsActions::texts() const { return L10n::instance().texts(kTexts); }

QString ConnectionSettingsActions::trustedSummary() const
{
    return trustedDomainsSummary(DomainTrust::instance().trustedDomainPatterns());
}

QString ConnectionSettingsActions::trustedText() const
{
    return DomainTrust::instance().trustedDomainPatterns().join(u'\n');
}

QString ConnectionSettingsActions::domainsSummary() const
{
    return IpOverrideStore::instance().domains().join(QStringLiteral(", "));
}

QString ConnectionSettingsActions::domainsText() const { return IpOverrideStore::instance().domains().join(u'\n'); }

QString ConnectionSettingsActions::entriesSummary() const { return entryTexts().join(QStringLiteral(", ")); }

QString ConnectionSettingsActions::entriesText() const { return entryTexts().join(u'\n'); }

void ConnectionSettingsActions::applyTrustedDomains(const QString &typed)
{
    saveTrusted(settingsschema::splitListText(typed));
}

QCoro::Task<void> ConnectionSettingsActions::saveTrusted(QStringList patterns)
{
    try {
        co_await DomainTrust::instance().saveTrustedDomains(std::move(patterns));
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("Trusted domains not saved"), QString::fromUtf8(e.what()));
    }
}

void ConnectionSettingsActions::confirmResetTrustedDomains() { askResetTrusted(); }

QCoro::Task<void> ConnectionSettingsActions::askResetTrusted()
{
    QPointer self(this);
    QList<AlertAction> choices{AlertAction{text("cancel"), false, false, false},
                               AlertAction{text("resetDefault"), true, true, false}};
    const QVariant answer = co_await AlertService::instance().showInfoAlert(text("resetQuestion"), text("resetDefault"),
                                                                            choices);
    if (!self || !answer.toBool())
        co_return;
    try {
        co_await DomainTrust::instance().resetTrustedDomains();
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("Trusted domains not reset"), QString::fromUtf8(e.what()));
    }
}

void ConnectionSettingsActions::applyIpOverrideDomains(const QString &typed)
{
    IpOverrideStore::instance().setDomains(settingsschema::splitListText(typed));
}

bool ConnectionSettingsActions::applyIpOverrideEntries(const QString &typed)
{
    // An address that does not parse is refused with the list, rather than stored half-read.
    const settingsschema::IpOverrideEntriesText parsed = settingsschema::parseIpOverrideEntries(typed);
    if (parsed.rejected) {
        SnackbarService::instance().showError(text("notAnAddress") + *parsed.rejected);
        return false;
    }
    IpOverrideStore::instance().saveEntries(parsed.entries);
    return true;
}

} // namespace pm
