// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConnectionStatusState.h"

#include "services/api/IpOverride.h"
#include "services/api/info/ServerConnectionBanner.h"
#include "services/l10n/L10n.h"

namespace pm {

namespace {

const LocalizedText kTexts[] = {
    {"noOverride", "No override IP configured", "尚未配置覆盖 IP", "尚未配置覆蓋 IP"},
};

QString phaseName(ServerConnectionBanner::Phase phase)
{
    switch (phase) {
    case ServerConnectionBanner::Phase::Connecting: return QStringLiteral("connecting");
    case ServerConnectionBanner::Phase::Connected: return QStringLiteral("connected");
    case ServerConnectionBanner::Phase::Disconnected: return QStringLiteral("disconnected");
    case ServerConnectionBanner::Phase::Hidden: break;
    }
    return QStringLiteral("hidden");
}

} // namespace

ConnectionStatusState::ConnectionStatusState(QObject *parent) : QObject(parent)
{
    connect(&IpOverrideStore::instance(), &IpOverrideStore::changed, this, &ConnectionStatusState::lineChanged);
    connect(&ServerConnectionBanner::instance(), &ServerConnectionBanner::phaseChanged, this,
            &ConnectionStatusState::lineChanged);
    connect(&L10n::instance(), &L10n::languageChanged, this, &ConnectionStatusState::lineChanged);
}

QString ConnectionStatusState::line() const
{
    const IpOverrideStore &overrides = IpOverrideStore::instance();
    const QList<IpOverrideEntry> entries = overrides.loadEntries();
    const QString ip = entries.isEmpty() ? lookupText(kTexts, QStringLiteral("noOverride"), L10n::instance().language())
                                         : entries.first().ip;
    return QStringList{phaseName(ServerConnectionBanner::instance().phase()), ipOverrideModeName(overrides.mode()), ip}
        .join(QStringLiteral(" · "));
}

} // namespace pm
