// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RouteTable.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <optional>

namespace pm::router {

/// One page on a navigation stack.
struct PageEntry {
    QString location;
    QVariant extra;
    PageSpec spec;
    bool backward = false; // tab transition direction when it was built
};

/// The app's one router: a stack of plain pages above the tabbed shell, whose five branches each keep
/// their own stack. `go` replaces the current location (switching branch inside the shell), `push`
/// puts a page on top. Every navigation runs the redirects and guards of the route table.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the root view")
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(int currentBranch READ currentBranch NOTIFY locationChanged)
    Q_PROPERTY(QString screen READ screen NOTIFY locationChanged)
    /// The page on top, for the views: location, screen, args, errorKey, pageKey, branch, transition, backward.
    Q_PROPERTY(QVariantMap topPage READ topPage NOTIFY locationChanged)
    /// A page lies below the top one, so pop() has somewhere to go back to.
    Q_PROPERTY(bool canPop READ canPop NOTIFY locationChanged)
public:
    using EnvironmentProvider = std::function<RouteEnvironment()>;

    /// The router starts at the initial location the start-up flags choose.
    AppRouter(bool firstLaunch, bool loggedIn, EnvironmentProvider environment, QObject *parent = nullptr);

    Q_INVOKABLE void go(const QString &location, const QVariant &extra = {});
    Q_INVOKABLE void push(const QString &location, const QVariant &extra = {});
    Q_INVOKABLE bool pop();
    /// Tapping a tab: another branch shows its own stack; the current one returns to its first location.
    Q_INVOKABLE void switchBranch(int index);
    /// The session changed: the redirects are evaluated again for the current location.
    Q_INVOKABLE void refresh();
    /// The session ended: the shell and its branches' stacks go, so the next account starts on fresh
    /// ones. A branch page on top is routed again, where the redirects now lead.
    void endSession();

    [[nodiscard]] QString location() const;
    /// The branch on screen, or -1 when a plain page is on top.
    [[nodiscard]] int currentBranch() const;
    [[nodiscard]] QString screen() const;
    [[nodiscard]] bool canPop() const;
    [[nodiscard]] const PageEntry *top() const;
    [[nodiscard]] QVariantMap topPage() const;
    [[nodiscard]] static QVariantMap pageToVariant(const PageEntry &entry);
    [[nodiscard]] const QList<PageEntry> &plainStack() const { return m_plain; }
    [[nodiscard]] const QList<PageEntry> &branchStack(int branch) const;
    [[nodiscard]] bool shellBuilt() const { return m_shellBuilt; }
    /// The branch the shell shows, also while plain pages lie above it; -1 before it is built.
    [[nodiscard]] int shellBranch() const { return m_shellBuilt ? m_branch : -1; }
    [[nodiscard]] std::optional<int> lastTabIndex() const { return m_lastTabIndex; }

signals:
    void locationChanged();

private:
    PageEntry makePage(const QString &location, const RouteMatch &match);
    void place(const Resolution &r, bool asPush);
    void locationMayHaveChanged();

    EnvironmentProvider m_environment;
    QList<PageEntry> m_plain; // plain pages above the shell (bottom first)
    std::array<QList<PageEntry>, 5> m_branches;
    bool m_shellBuilt = false;
    bool m_shellBelowPlain = false; // the shell sits under the plain pages
    int m_branch = 0;
    std::optional<int> m_lastTabIndex;
    QString m_lastLogged;
    bool m_logged = false;
};

} // namespace pm::router
