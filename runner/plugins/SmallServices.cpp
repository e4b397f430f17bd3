// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallServices.h"

#include "DBusAwait.h"
#include "core/Log.h"
#include "core/Paths.h"

#include <QDir>
#include <QPointer>
#include <QQmlEngine>

#include <sqlite3.h>

namespace pm::runner {

using namespace pm::platform;

QString SqliteInfo::databasesPath() const
{
    // An empty result means the folder could not be created. mkpath also succeeds when the folder
    // already exists, so repeated calls are fine.
    const QString path = QDir(paths::appSupportDir()).filePath(QStringLiteral("databases"));
    if (!QDir().mkpath(path))
        return {};
    return path;
}

// Asks the library at run time, so this is the SQLite actually loaded, not the version of the
// header compiled against.
QString SqliteInfo::libraryVersion() const { return QString::fromLatin1(sqlite3_libversion()); }

QuickEngineContext::QuickEngineContext(QString name, QQuickView &view)
    : EngineContextChannel(std::move(name)), m_view(&view)
{}

// The view is held by QPointer, so once it is destroyed this and window() return null instead of a
// dangling pointer.
QQmlEngine *QuickEngineContext::engine() const { return m_view ? m_view->engine() : nullptr; }

QQuickWindow *QuickEngineContext::window() const { return m_view.data(); }

ScreenSaverWakeLock::ScreenSaverWakeLock(QString name, QDBusConnection bus)
    : WakeLockChannel(std::move(name)), m_bus(std::move(bus))
{
    // A non-empty reason is what makes isAvailable() return false.
    if (!m_bus.isConnected())
        m_reason = QStringLiteral("no D-Bus session bus");
}

ScreenSaverWakeLock::~ScreenSaverWakeLock()
{
    // The inhibition ends with our bus connection anyway; say so explicitly while we can.
    if (m_cookie && m_bus.isConnected())
        release(*m_cookie);
}

// Sends UnInhibit without waiting for the reply, which lets the destructor use it too. It leaves
// m_cookie alone, because enable() also passes cookies that were never stored.
void ScreenSaverWakeLock::release(uint cookie)
{
    const QString service = QString::fromLatin1(kService);
    QDBusMessage un = QDBusMessage::createMethodCall(service, QString::fromLatin1(kPath), service,
                                                     QStringLiteral("UnInhibit"));
    un << cookie;
    m_bus.asyncCall(un);
}

QCoro::Task<bool> ScreenSaverWakeLock::enable(QString reason)
{
    if (m_cookie)
        co_return true;
    if (!m_bus.isConnected())
        co_return false;
    // The object may be destroyed during either co_await below, so self is checked after each one
    // before any member is touched.
    QPointer self(this);
    // Remembered to detect a disable() during the waits. For example, enable() starts at
    // generation 0, disable() makes it 1, then cookie 7 arrives: 0 != 1, so 7 is released and the
    // result is false.
    const quint64 generation = m_generation;
    const QString service = QString::fromLatin1(kService);
    const bool served = co_await nameIsServed(m_bus, service);
    if (!self)
        co_return false;
    if (!served) {
        m_reason = QStringLiteral("no screen saver service owns %1 on the session bus").arg(service);
        co_return false;
    }
    QDBusMessage inhibit = QDBusMessage::createMethodCall(service, QString::fromLatin1(kPath), service,
                                                          QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("Pellmar Client") << reason;
    const QDBusMessage reply = co_await callAsync(m_bus, inhibit);
    if (!self)
        co_return false;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        appLogger().warning(QStringLiteral("ScreenSaverWakeLock.enable failed"), reply.errorMessage());
        co_return false;
    }
    // The service has answered, so a reason left by an earlier failed attempt no longer holds.
    m_reason.clear();
    const uint cookie = reply.arguments().constFirst().toUInt();
    if (generation != m_generation) {
        release(cookie); // disabled while we waited
        co_return false;
    }
    if (m_cookie) {
        release(cookie); // a concurrent enable got there first; one inhibition is enough
        co_return true;
    }
    m_cookie = cookie;
    co_return true;
}

QCoro::Task<bool> ScreenSaverWakeLock::disable()
{
    // Must come before the early return: an enable() still waiting has no cookie stored yet, and
    // only the new generation tells it to let go.
    ++m_generation;
    if (!m_cookie)
        co_return true;
    const QString service = QString::fromLatin1(kService);
    QDBusMessage un = QDBusMessage::createMethodCall(service, QString::fromLatin1(kPath), service,
                                                     QStringLiteral("UnInhibit"));
    // Empties m_cookie before the wait, so isEnabled() is false at once and a second disable()
    // cannot send the same cookie. A failed reply does not restore it.
    un << *std::exchange(m_cookie, std::nullopt);
    const QDBusMessage reply = co_await callAsync(m_bus, un);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        appLogger().warning(QStringLiteral("ScreenSaverWakeLock.disable failed"), reply.errorMessage());
        co_return false;
    }
    co_return true;
}

QString NoSystemVolume::unavailableReason() const
{
    return QStringLiteral("this build has no interface to the system mixer");
}

QString NoEmojiPicker::unavailableReason() const
{
    return QStringLiteral("this desktop offers no emoji picker an application can open");
}

QString NoLocalAuth::unavailableReason() const
{
    return QStringLiteral("biometric authentication is not available on this Linux build");
}

// Completes without suspending, so an awaiting caller has its answer immediately.
QCoro::Task<bool> NoLocalAuth::canCheckBiometrics() { co_return false; }

QCoro::Task<LocalAuthResult> NoLocalAuth::authenticate(QString) { co_return LocalAuthResult::Unavailable; }

QString NoShareSheet::unavailableReason() const { return QStringLiteral("this desktop has no share sheet"); }

QCoro::Task<ShareResult> NoShareSheet::share(ShareRequest) { co_return ShareResult::Unavailable; }

} // namespace pm::runner
