// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellState.h"

#include "shell/router/AppRouter.h"

namespace pm::shell {

namespace {
ShellState::FactsProvider &factsProvider()
{
    // Until the session and the server switches are wired in, every destination switch is on and nobody is admin.
    static ShellState::FactsProvider p = [] { return ShellFacts{}; };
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
    static ShellState::LayoutProvider p = [] { return LayoutSettings{}; };
    return p;
}
} // namespace

void ShellState::setLayoutProvider(LayoutProvider provider) { layoutProvider() = std::move(provider); }
void ShellState::setLogoutAction(std::function<void()> action) { logoutAction() = std::move(action); }
void ShellState::logout()
{
    if (logoutAction())
        logoutAction()();
}
BadgeCounts ShellState::counts() { return countsProvider()(); }
LayoutSettings ShellState::layoutSettings() { return layoutProvider()(); }

ShellState::ShellState(QObject *parent) : QObject(parent) {}

void ShellState::setFactsProvider(FactsProvider provider) { factsProvider() = std::move(provider); }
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
