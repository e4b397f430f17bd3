// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ShellLayout.h"
#include "shell/router/AppRouter.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pm::shell {

/// State behind the main navigation shell: destinations, selection, badges, the ban banner and the
/// layout class, worked out again whenever the router moves, the session or the profile changes,
/// the server's switches change or a layout setting is written.
class ShellState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(bool banBannerVisible READ banBannerVisible NOTIFY changed)
    Q_PROPERTY(bool detailLocation READ detailLocation NOTIFY changed)
    Q_PROPERTY(QString banText READ banText NOTIFY changed)
    Q_PROPERTY(QString logoutText READ logoutText NOTIFY changed)
    /// The width the layout classes are taken for (the window's, as the shell sees it).
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    /// "/chat" shows its empty detail pane instead of the chat list.
    Q_PROPERTY(bool chatPlaceholder READ chatPlaceholder NOTIFY changed)
    /// "/forum" shows its empty detail pane instead of the forum home.
    Q_PROPERTY(bool forumPlaceholder READ forumPlaceholder NOTIFY changed)
public:
    using FactsProvider = std::function<ShellFacts()>;
    using CountsProvider = std::function<BadgeCounts()>;

    explicit ShellState(QObject *parent = nullptr);

    /// Where the switches, the role and the badge counts come from (the session and services wire these).
    static void setFactsProvider(FactsProvider provider);
    static void setCountsProvider(CountsProvider provider);
    using LayoutProvider = std::function<LayoutSettings()>;
    static void setLayoutProvider(LayoutProvider provider);
    [[nodiscard]] static LayoutSettings layoutSettings();

    /// What the session, the server's switches and the settings say now (the providers' defaults).
    [[nodiscard]] static ShellFacts liveFacts();
    [[nodiscard]] static LayoutSettings liveLayoutSettings();

    [[nodiscard]] double width() const { return m_width; }
    void setWidth(double width);
    [[nodiscard]] bool wide() const { return isWideWidth(m_width, layoutSettings()); }
    [[nodiscard]] bool expanded() const { return isExpandedWidth(m_width, layoutSettings()); }
    [[nodiscard]] bool chatPlaceholder() const { return expanded(); }
    [[nodiscard]] bool forumPlaceholder() const;

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] QString language() const { return m_language; }
    void setLanguage(const QString &language);

    [[nodiscard]] QVariantList destinations() const;
    [[nodiscard]] int selectedIndex() const;
    [[nodiscard]] bool banBannerVisible() const;
    [[nodiscard]] bool detailLocation() const;
    [[nodiscard]] QString banText() const { return shellText(QStringLiteral("banned"), m_language); }
    [[nodiscard]] QString logoutText() const { return shellText(QStringLiteral("logout"), m_language); }

    /// The ban banner's "Logout".
    static void setLogoutAction(std::function<void()> action);
    Q_INVOKABLE void logout();
    /// The badge counts as the services report them now.
    [[nodiscard]] static BadgeCounts counts();

    /// A tap on entry i of the rail or bar.
    Q_INVOKABLE void select(int index);
    /// A source (session, switches, badge services) changed.
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    [[nodiscard]] QString location() const;
    QPointer<router::AppRouter> m_router;
    double m_width = 0;
    QString m_language = QStringLiteral("zh");
};

} // namespace pm::shell
