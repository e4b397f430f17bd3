// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AwaitTask.h"
#include "TestApp.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "platform/SecureStorageChannel.h"
#include "plugins/JsonFilePreferences.h"
#include "services/api/PmApiClient.h"
#include "shell/root/ServiceWiring.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace pm::test {

/// A second client process that holds the account (server, uid) in the shared registry of
/// instances, as another running client would.
class AccountHolderProcess {
public:
    AccountHolderProcess(const QString &home, const QString &authority, qint64 uid)
        : AccountHolderProcess(home, QStringLiteral("acquire %1 %2 alice").arg(authority).arg(uid), "granted")
    {}
    /// Another process that holds the registry lock (in the middle of its own sign-in).
    [[nodiscard]] static std::unique_ptr<AccountHolderProcess> holdingTheLock(const QString &home)
    {
        return std::unique_ptr<AccountHolderProcess>(new AccountHolderProcess(home, QStringLiteral("lock"), "locked"));
    }
    ~AccountHolderProcess()
    {
        m_process.kill();
        m_process.waitForFinished(10'000);
    }
    AccountHolderProcess(const AccountHolderProcess &) = delete;
    AccountHolderProcess &operator=(const AccountHolderProcess &) = delete;

    bool granted = false;

private:
    AccountHolderProcess(const QString &home, const QString &command, const QByteArray &success)
    {
        m_process.setProgram(qEnvironmentVariable("PM_BUILD_DIR")
                             + QStringLiteral("/tests/services/api/session/session_guard_peer"));
        m_process.setArguments({home});
        m_process.start();
        m_process.waitForStarted(10'000);
        m_process.write(command.toUtf8() + '\n');
        while (!m_process.canReadLine() && m_process.waitForReadyRead(20'000)) {}
        granted = m_process.readLine().trimmed() == success;
    }
    QProcess m_process;
};

inline platform::PreferencesChannel &prefs()
{
    auto *p = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    EXPECT_NE(p, nullptr);
    return *p;
}

/// Lines logged since the last clearRecent() that contain text.
/// The selected server's base URL, as a caller resolves it before a sign-in or a key check.
inline QString selectedBaseUrl() { return awaitTask(PmApiClient::instance().baseUrl(), 10'000).value_or(QString()); }

inline int logCount(const QString &text)
{
    int n = 0;
    for (const LogEntry &e : Logger::instance().recent()) {
        if (e.message.contains(text))
            ++n;
    }
    return n;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

/// An in-memory keychain whose failures a test can switch on.
class FakeSecureStorage : public platform::SecureStorageChannel {
    Q_OBJECT
public:
    FakeSecureStorage() : platform::SecureStorageChannel(platform::names::kSecureStorage) {}

    QMap<QString, QString> items;
    bool broken = false;                   // every call fails as if no keychain answered
    bool writesFail = false;               // writes of real keys fail (the probe still works)
    std::optional<QString> probeReadsBack; // the probe's read answers this instead
    bool silent = false;                   // calls wait until answerLate(), like a keyring on its password prompt
    int calls = 0;
    int waiting = 0;

    /// The calls a silent keychain held back answer now.
    void answerLate()
    {
        silent = false;
        emit answered();
    }

    QCoro::Task<platform::SecureStoreResult> read(QString key) override
    {
        ++calls;
        if (silent) {
            ++waiting;
            co_await qCoro(this, &FakeSecureStorage::answered);
            --waiting;
        }
        if (broken)
            co_return fail();
        if (key == QLatin1String("__pellmar_secure_probe__") && probeReadsBack)
            co_return platform::SecureStoreResult{platform::SecureStoreError::None, {}, *probeReadsBack};
        if (!items.contains(key))
            co_return platform::SecureStoreResult{
                platform::SecureStoreError::NotFound, QStringLiteral("not found"), {}};
        co_return platform::SecureStoreResult{platform::SecureStoreError::None, {}, items.value(key)};
    }
    QCoro::Task<platform::SecureStoreResult> write(QString key, QString value) override
    {
        ++calls;
        if (silent) {
            ++waiting;
            co_await qCoro(this, &FakeSecureStorage::answered);
            --waiting;
        }
        if (broken || (writesFail && key != QLatin1String("__pellmar_secure_probe__")))
            co_return fail();
        items.insert(key, value);
        co_return platform::SecureStoreResult{};
    }
    QCoro::Task<platform::SecureStoreResult> remove(QString key) override
    {
        ++calls;
        if (silent) {
            ++waiting;
            co_await qCoro(this, &FakeSecureStorage::answered);
            --waiting;
        }
        if (broken)
            co_return fail();
        items.remove(key);
        co_return platform::SecureStoreResult{};
    }
    QString serviceName() const override { return QStringLiteral("pellmar-test"); }

signals:
    void answered();

private:
    static platform::SecureStoreResult fail()
    {
        return {platform::SecureStoreError::Unavailable, QStringLiteral("no keychain answers"), {}};
    }
};

/// A fresh home with the JSON preferences and an in-memory keychain; the clock starts at real
/// time so tokens issued by the fake server are fresh.
class SessionTest : public AppTest {
protected:
    bool registerPlugins() const override { return false; }
    void SetUp() override
    {
        AppTest::SetUp();
        auto &registry = platform::PlatformRegistry::instance();
        registry.registrarForPlugin(QStringLiteral("PreferencesPlugin"))
            .registerChannel(std::make_unique<runner::JsonFilePreferences>(platform::names::kPreferences));
        auto keychain = std::make_unique<FakeSecureStorage>();
        this->keychain = keychain.get();
        registry.registrarForPlugin(QStringLiteral("SecureStoragePlugin")).registerChannel(std::move(keychain));
        clock().setNowMs(QDateTime::currentMSecsSinceEpoch());
        Logger::instance().clearRecent();
        root::wireSession(); // as the start-up does before the session is read
    }
    FakeSecureStorage *keychain = nullptr;
};

} // namespace pm::test
