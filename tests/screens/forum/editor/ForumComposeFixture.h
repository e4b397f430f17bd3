// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The forum editor, post page and drafts page against the fake server: alice and bob signed in
// by a real password sign-in, bob's forum with alice as a member, the pages opened through the
// router offscreen with the alert layer and the snackbar, and the open dialog scripted.

#include "../../auth/LoginTestSupport.h"
#include "QmlHarness.h"
#include "ScriptedOpenDialog.h"
#include "core/Log.h"
#include "endpoints/ForumEndpoints.h"
#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/QtClipboard.h"
#include "services/api/info/ServerInfo.h"
#include "services/api/session/PasswordLogin.h"
#include "services/settings/DraftStore.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/router/AppRouter.h"

#include <QFile>
#include <QJsonObject>
#include <QQuickItem>
#include <iostream>

namespace pm::test {

// The router view sits inside the snackbar host, with the alert layer above it. appRouter is a
// required property, so it has to be supplied while the component is created, as openRoot() does.
inline const QByteArray kForumRootQml = R"(
import QtQuick
import Pellmar
Item {
    id: root
    width: 900; height: 800
    required property AppRouter appRouter
    SnackbarHost {
        anchors.fill: parent
        RouterView { anchors.fill: parent; router: root.appRouter }
        AlertLayer {}
    }
})";

// A test calls signIn(), stores drafts or files if it needs them, opens a page with openRoot(),
// and then reaches its state with stateOf() and its items with visible(). SetUp() prepares the
// forum with the signed-in account as a member; nothing is opened until the test asks for it.
class ForumComposeTest : public LoginTest {
protected:
    void SetUp() override
    {
        auto channel = std::make_unique<ScriptedOpenDialog>();
        // The raw pointer is taken before the channel is moved into the registry, which owns it
        // from then on; selector must not be deleted here.
        selector = channel.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("FileSelectorPlugin"))
            .registerChannel(std::move(channel));
        LoginTest::SetUp();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("ClipboardPlugin"))
            .registerChannel(std::make_unique<runner::QtClipboard>(platform::names::kClipboard));
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        bob = server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
        fid = fake::addForum(*server, bob, QStringLiteral("Cats"), QStringLiteral("All about cats"));
        fake::setForumRole(*server, fid, uid, fake::kForumMember);
    }
    void TearDown() override
    {
        // The recent warnings and errors are printed only for a failed test, and before the
        // teardown below can add its own.
        if (HasFailure()) {
            for (const LogEntry &e : Logger::instance().recent())
                if (e.level >= LogLevel::Warning)
                    std::cerr << "log: " << e.message.toStdString() << " | " << e.error.toStdString() << "\n";
        }
        // The QML holds a plain pointer to the router, so the view is emptied before the router is
        // destroyed. The server info is cleared because the client is shared by all tests.
        h.view().setSource(QUrl());
        appRouter.reset();
        PmApiClient::instance().setServerInfo(nullptr);
        LoginTest::TearDown();
    }

    /// A real password sign-in; the draft store keeps that account's drafts.
    void signIn(const QString &name = QStringLiteral("alice"), const QString &password = QStringLiteral("pw-alice"))
    {
        const auto outcome = awaitTask(passwordLogin(selectedBaseUrl(), name, password), 15'000);
        // An empty outer optional means the wait ran out; the value inside must test false, as it
        // does when the sign-in reports no error.
        ASSERT_TRUE(outcome.has_value() && !*outcome);
        ASSERT_TRUE(awaitVoid(AuthState::instance().refreshProfile(), 10'000));
        // The uid is dereferenced here, so it has to be known by now: the sign-in and the profile
        // refresh come first.
        DraftStore::instance().attach(SessionContext{selectedBaseUrl(), *AuthState::instance().uid(), {}});
    }
    /// The router's pages offscreen, the first one at location.
    void openRoot(const QString &location, const QVariant &extra = {})
    {
        env.session.hasProfile = env.session.hasUid = true;
        // The router gets a function and not a copy, so it sees the fixture's env as it stands at
        // the moment it asks.
        appRouter = std::make_unique<router::AppRouter>(false, true, [this] { return env; });
        ASSERT_TRUE(h.loadText(kForumRootQml, {{QStringLiteral("appRouter"), QVariant::fromValue(appRouter.get())}}))
            << h.errors().toStdString();
        appRouter->push(location, extra);
    }
    // Waits until exactly one object of this type is in the tree. With none or several it keeps
    // waiting, and at the timeout it records a failure and returns null.
    template <class State>
    State *stateOf()
    {
        State *found = nullptr;
        waitUntil([&] {
            const auto all = h.root()->findChildren<State *>();
            found = all.size() == 1 ? all.front() : nullptr;
            return found != nullptr;
        });
        EXPECT_NE(found, nullptr);
        return found;
    }
    QQuickItem *visible(const QString &name)
    {
        QQuickItem *item = nullptr;
        waitUntil([&] { return (item = h.findVisible(name)) != nullptr; }, 10'000);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item;
    }
    QString textOf(const QString &name)
    {
        QQuickItem *item = visible(name);
        return item ? item->property("text").toString() : QString();
    }
    /// Presses button index of the open alert once it shows title, and waits until it is gone.
    void answerAlert(const QString &title, int index)
    {
        ASSERT_TRUE(waitUntil(
            [&] {
                QQuickItem *t = h.findVisible(QStringLiteral("alertTitle"));
                return AlertService::instance().openCount() == 1 && t && t->property("text").toString() == title;
            },
            10'000))
            << title.toStdString() << " open " << AlertService::instance().openCount();
        h.click(visible(QStringLiteral("alertButton_%1").arg(index)));
        ASSERT_TRUE(waitUntil([&] { return AlertService::instance().openCount() == 0; }, 10'000));
        ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("alertTitle")) == nullptr; }, 10'000));
    }
    std::optional<QJsonObject> draftOf(const QString &scope, const QString &id)
    {
        // Flattens two optionals into one: a load that timed out and a draft that does not exist
        // both come back as nullopt.
        return awaitTask(DraftStore::instance().loadDraft(scope, id)).value_or(std::nullopt);
    }
    void putDraft(const QString &scope, const QString &id, const QJsonObject &values)
    {
        ASSERT_TRUE(awaitVoid(DraftStore::instance().saveDraft(scope, id, values)));
    }
    QString makeFile(const QString &name, qint64 size)
    {
        const QString path = homePath() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The name follows the filler, so files of equal size differ in content, and each is
        // longer than size: "a.txt" with size 10 gives 15 bytes.
        f.write(QByteArray(size, 'x') + name.toUtf8());
        return path;
    }
    static void setUploadLimit(qint64 bytes)
    {
        // Replaces the whole server info, so fields other than the limit fall back to their
        // defaults. TearDown() removes it again.
        auto info = std::make_shared<ServerInfo>();
        info->max_file_size = bytes;
        PmApiClient::instance().setServerInfo(info);
    }
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    [[nodiscard]] QString forumId() const { return QString::number(fid); }
    /// The inner body of the last call to path as the fake server read it.
    Json lastBody(const QString &path) const
    {
        const auto calls = server->requestsTo(path);
        // No call yet and a body that does not parse both give a default Json, so a test checks
        // the fields it expects and not merely that something came back.
        return calls.isEmpty() ? Json() : json::parse(QByteArrayView(calls.last().innerText)).value_or(Json());
    }

    QmlHarness h{QmlHarness::Animations::Off};
    router::RouteEnvironment env;
    // Declared after h, so it would be destroyed before the view that points to it; TearDown()
    // therefore empties the view first.
    std::unique_ptr<router::AppRouter> appRouter;
    ScriptedOpenDialog *selector = nullptr;
    qint64 bob = 0;
    qint64 fid = 0;
};

} // namespace pm::test
