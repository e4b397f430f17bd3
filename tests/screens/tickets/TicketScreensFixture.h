// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The ticket screens against the fake server's support desk, signed in through a real password
// sign-in (so the profile's role is the server's), with the system's open dialog and the upload
// stood in where a test picks files.

#include "../../services/tickets/StaffCalls.h"
#include "../auth/LoginTestSupport.h"
#include "ScriptedOpenDialog.h"
#include "endpoints/TicketEndpoints.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/info/ServerInfo.h"
#include "services/api/session/PasswordLogin.h"
#include "services/transfer/FileService.h"
#include "shell/alerts/SnackbarService.h"

#include <QFile>

namespace pm::test {

class TicketScreenTest : public LoginTest {
protected:
    void SetUp() override
    {
        auto channel = std::make_unique<ScriptedOpenDialog>();
        selector = channel.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("FileSelectorPlugin"))
            .registerChannel(std::move(channel));
        LoginTest::SetUp();
        staffUid = server->state().addAccount(QStringLiteral("sam"), QStringLiteral("pw-sam"));
        server->state().setRole(staffUid, QStringLiteral("admin"));
    }
    void TearDown() override
    {
        PmApiClient::instance().setServerInfo(nullptr);
        LoginTest::TearDown();
    }

    /// Signs in as alice, or as the admin sam.
    void signIn(bool asStaff = false)
    {
        const QString name = asStaff ? QStringLiteral("sam") : QStringLiteral("alice");
        const QString password = asStaff ? QStringLiteral("pw-sam") : QStringLiteral("pw-alice");
        const auto outcome = awaitTask(passwordLogin(selectedBaseUrl(), name, password), 15'000);
        ASSERT_TRUE(outcome.has_value() && !*outcome);
        ASSERT_TRUE(awaitVoid(AuthState::instance().refreshProfile(), 10'000));
        ASSERT_EQ(AuthState::instance().isAdmin(), asStaff);
    }
    /// Uploads go to a stand-in that records them and answers a hash per file.
    void standInUploads()
    {
        FileService::setUploader([this](UploadRequest request) -> QCoro::Task<std::optional<QString>> {
            uploads << request;
            const std::optional<QString> hash = QStringLiteral("hash-") + QString::number(uploads.size());
            co_return hash;
        });
    }
    QString makeFile(const QString &name, qint64 size)
    {
        const QString path = homePath() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(size);
        return path;
    }
    static void setUploadLimit(qint64 bytes)
    {
        auto info = std::make_shared<ServerInfo>();
        info->max_file_size = bytes;
        PmApiClient::instance().setServerInfo(info);
    }
    fake::TicketDesk &desk() { return fake::TicketDesk::of(*server); }
    int calls(const char *path) { return desk().calls[path]; }
    Json lastBody(const char *path) { return desk().lastBody(path); }
    static QString snackbar() { return SnackbarService::instance().messageText(); }

    ScriptedOpenDialog *selector = nullptr;
    QList<UploadRequest> uploads;
    qint64 staffUid = 0;
};

} // namespace pm::test
