// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppRouter.h"

#include "RouteObserver.h"
#include "core/Log.h"

namespace pm::router {

// Keeps the navigation state and turns each requested location into pages on it. go and push both
// run resolve with a freshly fetched environment and hand the outcome to place, which puts it on
// the plain stack or on one branch's stack; pop and a plain tab switch edit those stacks directly.
// The accessors read through top(), where a plain page hides the shell. A navigation ends in
// locationMayHaveChanged, so the properties are notified after the stacks have settled.
AppRouter::AppRouter(bool firstLaunch, bool loggedIn, EnvironmentProvider environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{
    // go() calls the provider without a check, and an empty std::function would throw there.
    if (!m_environment)
        m_environment = [] { return RouteEnvironment{}; };
    go(initialLocation(firstLaunch, loggedIn));
}

const QList<PageEntry> &AppRouter::branchStack(int branch) const
{
    static const QList<PageEntry> empty;
    if (branch < 0 || branch >= static_cast<int>(m_branches.size()))
        return empty;
    return m_branches[static_cast<size_t>(branch)];
}

// The pointer leads into one of the stacks and holds only until that stack changes, so callers
// that navigate copy what they need first.
const PageEntry *AppRouter::top() const
{
    if (!m_plain.isEmpty())
        return &m_plain.back();
    if (m_shellBuilt && !m_branches[static_cast<size_t>(m_branch)].isEmpty())
        return &m_branches[static_cast<size_t>(m_branch)].back();
    return nullptr;
}

QVariantMap AppRouter::pageToVariant(const PageEntry &e)
{
    // Indexed by the Transition value, so the order here has to follow the enum's.
    static const char *const transitions[] = {"default", "none", "tab", "chatRoom"};
    return {{QStringLiteral("location"), e.location},
            {QStringLiteral("screen"), e.spec.screen},
            {QStringLiteral("args"), e.spec.args},
            {QStringLiteral("errorKey"), e.spec.errorKey},
            {QStringLiteral("pageKey"), e.spec.pageKey},
            {QStringLiteral("branch"), e.spec.branch},
            {QStringLiteral("transition"), QString::fromLatin1(transitions[static_cast<int>(e.spec.transition)])},
            {QStringLiteral("backward"), e.backward}};
}

QVariantMap AppRouter::topPage() const
{
    const PageEntry *p = top();
    return p ? pageToVariant(*p) : QVariantMap();
}

QString AppRouter::location() const
{
    const PageEntry *p = top();
    return p ? p->location : QString();
}

int AppRouter::currentBranch() const { return m_plain.isEmpty() && m_shellBuilt ? m_branch : -1; }

QString AppRouter::screen() const
{
    const PageEntry *p = top();
    return p ? p->spec.screen : QString();
}

PageEntry AppRouter::makePage(const QString &location, const RouteMatch &match)
{
    PageEntry e{location, match.extra, RouteTable::app().pageFor(match), false};
    if (e.spec.transition == Transition::Tab) {
        const int index = tabIndexOf(match.path);
        // Going from tab index 5 to 2, 2 < 5 marks the page as backward and 2 is remembered. With
        // no tab remembered yet the page counts as forward.
        e.backward = m_lastTabIndex && index < *m_lastTabIndex;
        if (index >= 0)
            m_lastTabIndex = index;
    }
    return e;
}

void AppRouter::place(const Resolution &r, bool asPush)
{
    if (!r.match) {
        // No route: the built-in not-found page.
        PageEntry e{
            r.location, {}, PageSpec{QStringLiteral("NotFoundPage"), {}, {}, {}, Transition::Default, Plain}, false};
        if (asPush)
            m_plain.append(e);
        else
            m_plain = {e};
        return;
    }
    const RouteMatch &m = *r.match;
    const int branch = m.route->branch;
    if (branch == Plain) {
        if (asPush) {
            m_plain.append(makePage(r.location, m));
        } else {
            // The shell and its branch stacks stay as they are underneath, so a pop can return to
            // them.
            m_plain = {makePage(r.location, m)};
        }
        return;
    }
    auto &stack = m_branches[static_cast<size_t>(branch)];
    // Branch pages sit on the shell: showing one takes the plain pages above it away.
    m_plain.clear();
    m_shellBuilt = true;
    m_branch = branch;
    // A push onto an empty branch falls through and is built like a go, so the page still gets its
    // parents to pop back to.
    if (asPush && !stack.isEmpty()) {
        stack.append(makePage(r.location, m));
        return;
    }
    // A go builds the branch's stack from the route's parents down to the route itself.
    QList<PageEntry> built;
    // For "/forum/7/post/9" the parents "/forum" and "/forum/:forumId" become "/forum" and
    // "/forum/7", with the 7 taken from the child's own parameters. They are matched without an
    // extra and without running their guards.
    for (const QString &parentPattern : m.route->parents) {
        QStringList parentSegments = parentPattern.split(u'/', Qt::SkipEmptyParts);
        for (QString &seg : parentSegments)
            if (seg.startsWith(u':'))
                seg = m.params.value(seg.mid(1)).toString();
        const QString parentLocation = u'/' + parentSegments.join(u'/');
        if (auto pm = RouteTable::app().match(parentLocation))
            built.append(makePage(parentLocation, *pm));
    }
    built.append(makePage(r.location, m));
    stack = built;
}

void AppRouter::go(const QString &location, const QVariant &extra)
{
    place(resolve(location, extra, m_environment()), false);
    locationMayHaveChanged();
}

void AppRouter::push(const QString &location, const QVariant &extra)
{
    // Read before place changes the stacks. Pushing the location that is already on top reports
    // nothing as covered.
    const QString covered = this->location();
    place(resolve(location, extra, m_environment()), true);
    if (!covered.isEmpty() && covered != this->location())
        RouteObserver::instance().pagePushedOver(covered);
    locationMayHaveChanged();
}

bool AppRouter::canPop() const
{
    // The last plain page may go only when the shell is there to be shown in its place.
    if (!m_plain.isEmpty())
        return m_plain.size() > 1 || m_shellBuilt;
    return m_shellBuilt && m_branches[static_cast<size_t>(m_branch)].size() > 1;
}

bool AppRouter::pop()
{
    if (!canPop())
        return false;
    if (!m_plain.isEmpty()) {
        m_plain.removeLast();
        // After the removal location() names the page that has just been uncovered.
        RouteObserver::instance().pagePoppedOff(location());
        locationMayHaveChanged();
        return true;
    }
    m_branches[static_cast<size_t>(m_branch)].removeLast();
    RouteObserver::instance().pagePoppedOff(location());
    locationMayHaveChanged();
    return true;
}

void AppRouter::switchBranch(int index)
{
    if (index < 0 || index >= static_cast<int>(m_branches.size()))
        return;
    auto &stack = m_branches[static_cast<size_t>(index)];
    if (!m_shellBuilt || stack.isEmpty() || (index == m_branch && m_plain.isEmpty())) {
        // go replaces this stack when the root resolves into the same branch; clearing it first
        // also empties it when a redirect leads elsewhere.
        if (index == m_branch)
            stack.clear();
        go(RouteTable::branchRoot(index));
        return;
    }
    m_plain.clear();
    m_branch = index;
    locationMayHaveChanged();
}

void AppRouter::refresh()
{
    const PageEntry *p = top();
    if (!p)
        return;
    const QString current = p->location;
    // The extra goes along because guards judge by it: without its map "/register/step2" would be
    // sent back to "/register".
    const QVariant extra = p->extra;
    const Resolution r = resolve(current, extra, m_environment());
    if (r.location != current)
        go(r.location);
}

void AppRouter::endSession()
{
    const bool branchOnTop = m_plain.isEmpty() && m_shellBuilt;
    const PageEntry *p = top();
    // Copied before the stacks are cleared, since p may point into one of them.
    const QString current = p ? p->location : QString();
    const QVariant extra = p ? p->extra : QVariant();
    for (QList<PageEntry> &stack : m_branches)
        stack.clear();
    m_shellBuilt = false;
    m_shellBelowPlain = false;
    m_branch = 0;
    m_lastTabIndex.reset();
    // With a plain page on top nothing is routed again, yet canPop can have changed with the shell
    // gone, so the signal is still sent.
    if (branchOnTop && !current.isEmpty())
        go(current, extra);
    else
        locationMayHaveChanged();
}

void AppRouter::locationMayHaveChanged()
{
    const QString now = location();
    if (!m_logged || now != m_lastLogged) {
        appLogger().debug(QStringLiteral("Route: %1 -> %2").arg(m_logged ? m_lastLogged : QStringLiteral("null"), now));
        m_lastLogged = now;
        m_logged = true;
    }
    // Sent even at an unchanged location, because the page's args or the stack depth may differ.
    emit locationChanged();
}

} // namespace pm::router
