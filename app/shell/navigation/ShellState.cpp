// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellState.h"

#include "services/api/info/FeatureFlags.h"
#include "services/api/session/AuthState.h"
#include "shell/router/AppRouter.h"
#include "shell/settings/SettingsStore.h"

namespace pm::shell {

namespace {
ShellState::FactsProvider &factsProvider()
{
    static ShellState::FactsProvider p = &ShellState::liveFacts;
    return p;
}
ShellState::CountsProvider &countsProvider()
{
    static ShellState::CountsProvider p = [] { return BadgeCounts{}; };
    return p;
}
std::function<void()> &logoutAction()
{
    static std::function<void()> a = [] {};
    return a;
}

ShellState::LayoutProvider &layoutProvider()
{
    static ShellState::LayoutProvider p = &ShellState::liveLayoutSettings;
    return p;
}

bool steersLayout(const QString &key)
{
    for (const QStringView k : {settings::layoutMode.key, settings::wideScreenThreshold.key,
                                settings::splitScreenThreshold.key, settings::singlePageStyle.key,
                                settings::forumHideEmptyPane.key})
        if (key == k)
            return true;
    return false;
}
} // namespace

ShellFacts ShellState::liveFacts()
{
    ShellFacts facts;
    const auto &f = FeatureFlags::instance().features();
    facts.features.forum = f.forum;
    facts.features.announcement = f.announcement;
    facts.features.privateChat = f.privateChat;
    facts.features.groupChat = f.groupChat;
    const auto &profile = AuthState::instance().profile();
    facts.hasProfile = profile.has_value();
    facts.role = profile ? profile->stat : QString();
    return facts;
}

LayoutSettings ShellState::liveLayoutSettings()
{
    const SettingsStore &s = SettingsStore::instance();
    LayoutSettings l;
    l.layoutMode = s.get(settings::layoutMode);
    l.wideScreenThreshold = static_cast<double>(s.get(settings::wideScreenThreshold));
    l.splitScreenThreshold = static_cast<double>(s.get(settings::splitScreenThreshold));
    l.singlePageStyle = s.get(settings::singlePageStyle);
    l.forumHideEmptyPane = s.get(settings::forumHideEmptyPane);
    return l;
}

bool ShellState::forumPlaceholder() const
{
    const LayoutSettings l = layoutSettings();
    return useSplitWidth(m_width, l) && !l.forumHideEmptyPane;
}

void ShellState::setLayoutProvider(LayoutProvider provider)
{
    layoutProvider() = provider ? std::move(provider) : LayoutProvider(&ShellState::liveLayoutSettings);
}
void ShellState::setLogoutAction(std::function<void()> action) { logoutAction() = std::move(action); }
void ShellState::logout()
{
    if (logoutAction())
        logoutAction()();
}
BadgeCounts ShellState::counts() { return countsProvider()(); }
LayoutSettings ShellState::layoutSettings() { return layoutProvider()(); }

ShellState::ShellState(QObject *parent) : QObject(parent)
{
    // Role and switches decide the destinations and the banner; the layout settings the rail or bar.
    AuthState &auth = AuthState::instance();
    connect(&auth, &AuthState::changed, this, &ShellState::changed);
    connect(&auth.listenable(), &AuthStateListenable::changed, this, &ShellState::changed);
    connect(&FeatureFlags::instance(), &FeatureFlags::changed, this, &ShellState::changed);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        if (steersLayout(key))
            emit changed();
    });
}

void ShellState::setWidth(double width)
{
    if (qFuzzyCompare(width + 1, m_width + 1))
        return;
    m_width = width;
    emit changed();
}

void ShellState::setFactsProvider(FactsProvider provider)
{
    factsProvider() = provider ? std::move(provider) : FactsProvider(&ShellState::liveFacts);
}
void ShellState::setCountsProvider(CountsProvider provider) { countsProvider() = std::move(provider); }

void ShellState::setRouter(router::AppRouter *r)
{
    if (m_router == r)
        return;
    if (m_router)
        disconnect(m_router, nullptr, this, nullptr);
    m_router = r;
    if (m_router)
        connect(m_router, &router::AppRouter::locationChanged, this, &ShellState::changed);
    emit changed();
}

void ShellState::setLanguage(const QString &language)
{
    if (language == m_language)
        return;
    m_language = language;
    emit changed();
}

QString ShellState::location() const { return m_router ? m_router->location() : QString(); }

QVariantList ShellState::destinations() const
{
    const BadgeCounts counts = countsProvider()();
    QVariantList out;
    for (const auto &d : shellDestinations(factsProvider()(), m_language)) {
        out.append(QVariantMap{{QStringLiteral("path"), d.path},
                               {QStringLiteral("branchIndex"), d.branchIndex},
                               {QStringLiteral("label"), d.label},
                               {QStringLiteral("icon"), QString(d.icon)},
                               {QStringLiteral("selectedIcon"), QString(d.selectedIcon)},
                               {QStringLiteral("badge"), badgeText(badgeCountFor(d.path, counts))}});
    }
    return out;
}

int ShellState::selectedIndex() const { return selectedDestination(shellDestinations(factsProvider()(), m_language), location()); }

bool ShellState::banBannerVisible() const
{
    const ShellFacts f = factsProvider()();
    return f.hasProfile && showsBanBanner(f.role);
}

bool ShellState::detailLocation() const { return isDetailLocation(location()); }

void ShellState::select(int index)
{
    const auto branch = branchForTap(shellDestinations(factsProvider()(), m_language), index);
    if (branch && m_router)
        m_router->switchBranch(*branch);
}

void ShellState::refresh() { emit changed(); }

} // namespace pm::shell
