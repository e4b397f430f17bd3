// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The journeys' small step language. A journey is a list of steps run in order against the
// program as it starts for a user (AppUnderTest); every step waits on what the window shows, up
// to a deadline, and a failing one stops the journey with its own text and a screenshot.
//
//     {"sign in", {click("welcomeGetStarted"), type("usernameField", "alice"), click("loginButton"),
//                  waitShown("chatHomeColumn")}}

#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace pm::fake {
class FakeServer;
}

namespace pm::test::journey {

/// The program's own start-up (the runner's window, its plug-ins, appMain) on the test's home,
/// pointed at a fake server; restart() ends it as the process would end and starts it again on
/// the same home.
class AppUnderTest {
public:
    explicit AppUnderTest(const QString &serverUrl);
    ~AppUnderTest();

    void start();
    void stop();
    void restart()
    {
        stop();
        start();
    }

    [[nodiscard]] QQuickView *window() const { return m_window.get(); }
    /// Whether the next start has "--server" and the server's address on its command line (it has
    /// unless told otherwise; without it the program uses the servers it saved).
    void setWithServer(bool with) { m_withServer = with; }

    /// Items whose objectName or accessible name is `name`, shown ones first.
    [[nodiscard]] QList<QQuickItem *> findAll(const QString &name) const;
    /// The first item of that name the user can see (visible, drawn, inside the window).
    [[nodiscard]] QQuickItem *findShown(const QString &name) const;
    void click(QQuickItem *item);
    void typeInto(QQuickItem *item, const QString &text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// Saves the window as a PNG; false when nothing could be grabbed.
    bool screenshot(const QString &path);

private:
    QString m_serverUrl;
    bool m_withServer = true;
    std::unique_ptr<QQuickView> m_window;
};

/// What a step saw: empty when it held, else why not (the journey's failure names it).
using StepCheck = std::function<QString(AppUnderTest &)>;

struct Step {
    QString text;      // as the failure shows it: click(loginButton)
    StepCheck attempt; // tried again until it answers empty or the deadline passes (an action runs once)
    int deadlineMs = 20'000;
};

// The steps. A name is an objectName or an accessible name.
Step click(const QString &name);
/// Clicks the first shown item of `name` whose text (or accessible name) contains `text`.
Step clickText(const QString &name, const QString &text);
/// Clicks the shown control (a menu entry, a list row) whose text is exactly `text`.
Step clickLabel(const QString &text);
Step type(const QString &name, const QString &text);
Step key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
Step waitShown(const QString &name, int deadlineMs = 20'000);
Step waitGone(const QString &name);
/// Some shown item of `name` shows a text containing `text`.
Step waitText(const QString &name, const QString &text);
/// Some shown item of `name` is checked (a switch, a toggle button, a radio button).
Step waitChecked(const QString &name);
/// No shown item of `name` shows `text` (checked once the step is reached).
Step expectNoText(const QString &name, const QString &text);
/// The app is stopped as the process ends and started again on the same home.
Step restartApp();
/// The app is stopped as the process ends; `whileStopped` changes what it left (a file of its profile,
/// answering why not when it could not), and it starts again on the same home, with or without
/// "--server". An action: it runs once, and its failure fails the journey.
Step restartApp(const QString &text, std::function<QString()> whileStopped, bool withServer = true);
/// A step whose names are known only once the journey got there (an id the server handed out): made
/// when the journey reaches it, then kept.
Step later(const QString &text, std::function<Step()> make);
/// A step of the world outside the window (the other user, the server's admin).
Step outside(const QString &text, std::function<QString(AppUnderTest &)> action);

/// The text an item shows: a drop-down's choice, else its `text`, else its accessible name.
QString shownText(QQuickItem *item);
/// The items of that name (objectName or accessible name) below root, in tree order.
QList<QQuickItem *> findBelow(QQuickItem *root, const QString &name);

/// Runs the steps; on a failure (a step that timed out, a QML warning, a TypeError or a binding
/// loop) it saves <build>/journeys/<name>.png and answers "step N: text: why". Empty when all held.
QString run(AppUnderTest &app, const QString &name, const std::vector<Step> &steps);

} // namespace pm::test::journey
