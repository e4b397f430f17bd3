// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The admin screens against the fake server, signed in through a real password sign-in as a
// user, an admin or the root account, so the profile's role is the one the server enforces.

#include "../auth/LoginTestSupport.h"
#include "endpoints/AdminEndpoints.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "screens/admin/AdminConsoleState.h"
#include "services/api/session/PasswordLogin.h"
#include "shell/alerts/SnackbarService.h"

namespace pm::test {

/// The system's file picker, answering what the test put in `next` (none: cancelled).
class ScriptedPicker final : public platform::FilePickerChannel {
public:
    ScriptedPicker() : FilePickerChannel(platform::names::kFilePicker) {}
    std::optional<QList<platform::PickedFile>> next;
    QList<platform::FilePickOptions> asked;
    QCoro::Task<std::optional<QList<platform::PickedFile>>> pickFiles(platform::FilePickOptions options) override
    {
        asked.append(options);
        const std::optional<QList<platform::PickedFile>> answer = next;
        co_return answer;
    }
};

enum class Role { user, admin, root };

class AdminTest : public LoginTest {
protected:
    void SetUp() override
    {
        auto channel = std::make_unique<ScriptedPicker>();
        picker = channel.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("FilePickerPlugin"))
            .registerChannel(std::move(channel));
        LoginTest::SetUp();
        adminUid = server->state().addAccount(QStringLiteral("sam"), QStringLiteral("pw-sam"));
        server->state().setRole(adminUid, QStringLiteral("admin"));
        rootUid = server->state().addAccount(QStringLiteral("rob"), QStringLiteral("pw-rob"));
        server->state().setRole(rootUid, QStringLiteral("root"));
        AdminConsoleState::resetForTests();
    }
    void TearDown() override
    {
        AdminConsoleState::resetForTests();
        LoginTest::TearDown();
    }

    void signIn(Role role)
    {
        const QString name = role == Role::root ? QStringLiteral("rob")
            : role == Role::admin               ? QStringLiteral("sam")
                                                : QStringLiteral("alice");
        const QString password = QStringLiteral("pw-") + name;
        const auto outcome = awaitTask(passwordLogin(selectedBaseUrl(), name, password), 15'000);
        ASSERT_TRUE(outcome.has_value() && !*outcome);
        ASSERT_TRUE(awaitVoid(AuthState::instance().refreshProfile(), 10'000));
        ASSERT_EQ(AuthState::instance().isAdmin(), role != Role::user);
    }
    fake::AdminDesk &desk() { return fake::AdminDesk::of(*server); }
    /// The paths of the admin calls the server saw, in order.
    QStringList adminCalls() const
    {
        QStringList out;
        for (const fake::LoggedRequest &r : server->requests()) {
            if (r.request.path.startsWith(QLatin1String("/auth/server_settings"))
                || r.request.path.startsWith(QLatin1String("/auth/change_"))
                || r.request.path.startsWith(QLatin1String("/forum/approve"))
                || r.request.path.startsWith(QLatin1String("/forum/reject"))
                || r.request.path.startsWith(QLatin1String("/avatar/upload_default")))
                out.append(r.request.path);
        }
        return out;
    }
    Json lastBody(const QString &path) const
    {
        const QList<fake::LoggedRequest> sent = server->requestsTo(path);
        return sent.isEmpty() || !sent.last().inner ? Json() : *sent.last().inner;
    }
    /// What the call itself carried: the last body to path without the signing members.
    Json sentBody(const QString &path) const
    {
        Json body = lastBody(path);
        if (!body.is_object())
            return body;
        for (const char *signing : {"uid", "token", "password", "detail_error"})
            body.erase(signing);
        return body;
    }
    static QString snackbar() { return SnackbarService::instance().messageText(); }

    ScriptedPicker *picker = nullptr;
    qint64 adminUid = 0;
    qint64 rootUid = 0;
};

} // namespace pm::test
