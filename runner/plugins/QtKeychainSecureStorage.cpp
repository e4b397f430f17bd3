// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtKeychainSecureStorage.h"

#include "DBusAwait.h"
#include "core/Paths.h"
#include "platform/SecretServiceReplies.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <qt6keychain/keychain.h>

#include <memory>

namespace pm::runner {

using platform::SecureStoreError;
using platform::SecureStoreResult;

namespace {

// Reads, writes and deletes secrets through qtkeychain jobs, as coroutines that end in a
// SecureStoreResult. The public read, write and remove each build one job under serviceName(), set
// its key and hand its ownership to run, which waits for the end and has classify turn the job's
// error into a SecureStoreError. classify starts from the fixed table in mapped and, on Linux,
// asks the session bus where that answer is too vague.
struct DeleteLater {
    // The coroutine may resume inside the job's own finished signal, so a plain delete here could
    // destroy the sender while it is still emitting.
    void operator()(QObject *o) const { o->deleteLater(); }
};

SecureStoreError mapped(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError: return SecureStoreError::None;
    case QKeychain::EntryNotFound: return SecureStoreError::NotFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser: return SecureStoreError::AccessDenied;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return SecureStoreError::Unavailable;
    case QKeychain::CouldNotDeleteEntry:
    // OtherError says too little on its own: it leaves as Failed, the value classify looks into
    // further on Linux.
    case QKeychain::OtherError: break;
    }
    return SecureStoreError::Failed;
}

#if defined(Q_OS_LINUX)
/// The Secret Service hides the items of a locked collection: a miss there is no proof of absence.
QCoro::Task<bool> defaultCollectionLocked(QDBusConnection bus)
{
    const QString secrets = QStringLiteral("org.freedesktop.secrets");
    QDBusMessage get = QDBusMessage::createMethodCall(
        secrets, QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // Error replies come back as messages too, so the reply's type goes to the parser beside its
    // arguments.
    const QDBusMessage reply = co_await callAsync(bus, get);
    co_return platform::collectionLockedFromReply(reply.type() == QDBusMessage::ReplyMessage, reply.arguments());
}
#endif

/// qtkeychain reports a missing Secret Service as a generic error; the bus tells which it was.
QCoro::Task<SecureStoreError> classify(QKeychain::Error error)
{
    const SecureStoreError direct = mapped(error);
#if defined(Q_OS_LINUX)
    if (direct == SecureStoreError::NotFound) {
        QDBusConnection session = QDBusConnection::sessionBus();
        const bool locked = co_await defaultCollectionLocked(session);
        // A miss in a locked collection becomes AccessDenied, so callers do not take a stored
        // secret for one that was never written.
        co_return locked ? SecureStoreError::AccessDenied : SecureStoreError::NotFound;
    }
#endif
    if (direct != SecureStoreError::Failed)
        co_return direct;
#if defined(Q_OS_LINUX)
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString secrets = QStringLiteral("org.freedesktop.secrets");
    // With nobody serving the name, OtherError ends as Unavailable; with a service present it
    // stays Failed.
    const bool served = co_await nameIsServed(bus, secrets);
    if (!served)
        co_return SecureStoreError::Unavailable;
#endif
    co_return SecureStoreError::Failed;
}

/// Runs one job to its end; the job is owned here, never auto-deleted under a waiting coroutine.
QCoro::Task<SecureStoreResult> run(std::unique_ptr<QKeychain::Job, DeleteLater> job)
{
    // An auto-deleting job would go away after finished, yet error(), errorString() and textData()
    // are still read below, some of them after classify has waited on the bus.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // The wait is set up before start(), so a job that finishes quickly cannot emit before anyone
    // listens.
    auto finished = qCoro(job.get(), &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
    SecureStoreResult result;
    const QKeychain::Error error = job->error();
    const SecureStoreError kind = co_await classify(error);
    result.error = kind;
    if (!result.ok())
        result.message = job->errorString();
    // Only a successful read job carries a value; write and delete jobs fail the cast and leave it
    // at its default.
    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job.get()); read && result.ok())
        result.value = read->textData();
    co_return result;
}

} // namespace

QtKeychainSecureStorage::QtKeychainSecureStorage(QString name, QString serviceName)
    : SecureStorageChannel(std::move(name)), m_service(std::move(serviceName))
{}

// Without an explicit name, a set home gives kServiceName, an @ and the first 16 hex digits of the
// SHA-256 of its path, 31 characters in all. The same path must keep giving the same name: a
// change to the hash, its length or the separator would leave stored secrets under a name that is
// no longer looked up.
QString QtKeychainSecureStorage::serviceName() const
{
    if (!m_service.isEmpty())
        return m_service;
    const QString base = QString::fromLatin1(kServiceName);
    const QString home = paths::home();
    if (home.isEmpty())
        return base;
    // Profiles (and tests) keep their secrets apart, as they keep their files apart.
    const QByteArray digest = QCryptographicHash::hash(home.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return base + u'@' + QString::fromLatin1(digest);
}

QCoro::Task<SecureStoreResult> QtKeychainSecureStorage::read(QString key)
{
    std::unique_ptr<QKeychain::Job, DeleteLater> job(new QKeychain::ReadPasswordJob(serviceName()));
    job->setKey(key);
    SecureStoreResult result = co_await run(std::move(job));
    co_return result;
}

QCoro::Task<SecureStoreResult> QtKeychainSecureStorage::write(QString key, QString value)
{
    auto *writeJob = new QKeychain::WritePasswordJob(serviceName());
    std::unique_ptr<QKeychain::Job, DeleteLater> job(writeJob);
    writeJob->setKey(key);
    writeJob->setTextData(value);
    SecureStoreResult result = co_await run(std::move(job));
    co_return result;
}

QCoro::Task<SecureStoreResult> QtKeychainSecureStorage::remove(QString key)
{
    std::unique_ptr<QKeychain::Job, DeleteLater> job(new QKeychain::DeletePasswordJob(serviceName()));
    job->setKey(key);
    SecureStoreResult result = co_await run(std::move(job));
    // Removing a key that is not there counts as success. On Linux this comes after the lock
    // check, so a locked collection still reports AccessDenied.
    if (result.error == SecureStoreError::NotFound)
        result = {};
    co_return result;
}

} // namespace pm::runner
