// SPDX-License-Identifier: GPL-3.0-or-later
// Runs against the real Secret Service that ./test.sh starts (an unlocked gnome-keyring on a private bus).
#include "AwaitTask.h"
#include "PrivateBus.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/SecureStorageChannel.h"
#include "plugins/QtKeychainSecureStorage.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTemporaryDir>

using namespace pm;
using namespace pm::platform;

// Exercises the secure storage channel against a Secret Service reached over D-Bus: round trips,
// missing keys, empty values, separation between services and a locked keyring. Most tests use the
// channel registered for the application, and run() turns its coroutines into plain results that
// can be compared at once. The locked case instead starts a second daemon on a private bus and
// reaches it through a separate probe program, whose printed words it matches.
class KeyringTest : public test::AppTest {
protected:
    void SetUp() override
    {
        // Fails instead of skipping, so a run without the service cannot pass unnoticed.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("PM_SECRET_SERVICE"))
            << "these tests need the Secret Service: run them through ./test.sh, which starts gnome-keyring "
               "(scripts/with-test-session.sh) and sets PM_SECRET_SERVICE";
        AppTest::SetUp();
        m_store = channel<SecureStorageChannel>(names::kSecureStorage);
        ASSERT_NE(m_store, nullptr);
    }
    SecureStoreResult run(QCoro::Task<SecureStoreResult> task)
    {
        auto result = test::awaitTask(std::move(task), 20000);
        EXPECT_TRUE(result.has_value()) << "the keychain did not answer";
        // A timeout becomes a Failed result, so callers can read error and value without
        // unwrapping; their checks for ok() or NotFound then fail as well.
        return result.value_or(SecureStoreResult{SecureStoreError::Failed, QStringLiteral("timeout"), {}});
    }
    // Non-null in test bodies, since a failed assertion in SetUp() keeps the body from running.
    SecureStorageChannel *m_store = nullptr;
};

TEST_F(KeyringTest, WriteReadOverwriteDelete)
{
    // Spaces and non-ASCII characters show that the text encoding survives the round trip.
    const QString secret = QStringLiteral("s3cr3t-密码 with spaces");
    ASSERT_TRUE(run(m_store->write(QStringLiteral("auth_token"), secret)).ok());
    SecureStoreResult read = run(m_store->read(QStringLiteral("auth_token")));
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    EXPECT_EQ(read.value, secret);

    // Writing to a key that exists replaces its value.
    ASSERT_TRUE(run(m_store->write(QStringLiteral("auth_token"), QStringLiteral("second"))).ok());
    EXPECT_EQ(run(m_store->read(QStringLiteral("auth_token"))).value, QStringLiteral("second"));

    ASSERT_TRUE(run(m_store->remove(QStringLiteral("auth_token"))).ok());
    EXPECT_EQ(run(m_store->read(QStringLiteral("auth_token"))).error, SecureStoreError::NotFound);
}

TEST_F(KeyringTest, MissingEntriesAreNotFoundAndDeletingThemIsFine)
{
    const SecureStoreResult read = run(m_store->read(QStringLiteral("never_written")));
    EXPECT_EQ(read.error, SecureStoreError::NotFound);
    EXPECT_TRUE(read.value.isEmpty());
    // Removing a key that was never written counts as success, so callers need not read first.
    EXPECT_TRUE(run(m_store->remove(QStringLiteral("never_written"))).ok());
}

TEST_F(KeyringTest, EmptyValueIsStoredAsEmpty)
{
    ASSERT_TRUE(run(m_store->write(QStringLiteral("auth_password"), QString())).ok());
    const SecureStoreResult read = run(m_store->read(QStringLiteral("auth_password")));
    // An empty secret must read back as ok with an empty value, which keeps it distinct from
    // NotFound.
    EXPECT_TRUE(read.ok()) << read.message.toStdString();
    EXPECT_TRUE(read.value.isEmpty());
}

TEST_F(KeyringTest, ProfilesKeepTheirSecretsApart)
{
    // Another profile folder is another service: its keys never see ours.
    runner::QtKeychainSecureStorage other(QStringLiteral("other"),
                                          m_store->serviceName() + QStringLiteral("-other-profile"));
    ASSERT_NE(other.serviceName(), m_store->serviceName());
    EXPECT_TRUE(m_store->serviceName().startsWith(QStringLiteral("pellmar_client@")));
    ASSERT_TRUE(run(m_store->write(QStringLiteral("auth_refresh_token"), QStringLiteral("mine"))).ok());
    // Checked in both directions: the other service does not see our entry, and its own write
    // under the same key leaves ours unchanged.
    EXPECT_EQ(run(other.read(QStringLiteral("auth_refresh_token"))).error, SecureStoreError::NotFound);
    ASSERT_TRUE(run(other.write(QStringLiteral("auth_refresh_token"), QStringLiteral("theirs"))).ok());
    EXPECT_EQ(run(m_store->read(QStringLiteral("auth_refresh_token"))).value, QStringLiteral("mine"));
    run(other.remove(QStringLiteral("auth_refresh_token")));
    run(m_store->remove(QStringLiteral("auth_refresh_token")));
}

// A locked keyring hides its items; the store must say "access denied", not "no such secret".
// Its own gnome-keyring on its own bus, so locking it disturbs no other test.
TEST_F(KeyringTest, LockedKeyringIsAccessDeniedNotMissing)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QTemporaryDir data;
    QTemporaryDir runtime;
    QProcessEnvironment env = bus.environment();
    // Temporary data and runtime folders give this daemon its own keyring files and sockets, apart
    // from those of the session's daemon.
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess &keyring = bus.start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")}, env);
    keyring.write("probe-password");
    // With --unlock the daemon reads the password from standard input up to its end, so the
    // channel has to be closed before it can go on.
    keyring.closeWriteChannel();
    QDBusConnection client = bus.connect();
    // The daemon starts in the background; the probe can reach it only once it owns the service
    // name on the bus.
    ASSERT_TRUE(test::waitUntil(
        [&] { return client.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value(); },
        10000))
        << "gnome-keyring did not start: " << keyring.readAll().toStdString();

    // Each call is a fresh process because the store finds its bus through the environment, and
    // this process already runs with another one. A probe that prints nothing in time fails the
    // text checks below.
    auto probe = [&] {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PM_KEYCHAIN_PROBE), {});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // Besides proving that the set-up works, this run leaves probe_key stored, so the locked run
    // is refused an entry that does exist.
    const QString unlocked = probe();
    EXPECT_TRUE(unlocked.contains(QStringLiteral("write=ok")) && unlocked.contains(QStringLiteral("read=ok")))
        << unlocked.toStdString();

    QDBusMessage lock = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    // Lock expects an array of object paths, hence the typed list; the login collection is the one
    // that --unlock opened.
    lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
    ASSERT_EQ(client.call(lock).type(), QDBusMessage::ReplyMessage);

    const QString locked = probe();
    EXPECT_TRUE(locked.contains(QStringLiteral("write=denied"))) << locked.toStdString();
    EXPECT_TRUE(locked.contains(QStringLiteral("read=denied"))) << locked.toStdString();
}
