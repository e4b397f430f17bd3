// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/SessionRecords.h"
#include "shell/router/AppRouter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

namespace session_devices {
/// The platform's name for a platform code and user agent ("Web" and "Unknown platform" in the
/// window's language), and its icon's code point.
[[nodiscard]] QString platformLabel(qint64 platform, const QString &userAgent);
[[nodiscard]] int platformIcon(qint64 platform, const QString &userAgent);
/// An absolute time as "yyyy-MM-dd HH:mm" in local time; "—" below 1.
[[nodiscard]] QString absoluteTime(qint64 seconds);
[[nodiscard]] QString text(const QString &key);
[[nodiscard]] QVariantMap texts();
} // namespace session_devices

/// A row of the devices tab: the device and the sessions signed in on it.
struct DeviceRow {
    DeviceEntry device;
    int sessionCount = 0;
    bool isCurrent = false;
    bool operator==(const DeviceRow &) const = default;
};

class DeviceRowModel : public RecordListModel<DeviceRow> {
public:
    explicit DeviceRowModel(QObject *parent = nullptr);
};

class SessionRowModel : public RecordListModel<SessionEntry> {
public:
    explicit SessionRowModel(QObject *parent = nullptr);
};

/// "/session-devices": the devices and sign-in sessions of the signed-in user, or of another
/// user (route data uid and username) when an administrator opens it.
class SessionDevicesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool sessionsReadable READ sessionsReadable NOTIFY changed)
    Q_PROPERTY(QString sessionsHeader READ sessionsHeader NOTIFY changed)
    Q_PROPERTY(bool hasOtherSessions READ hasOtherSessions NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *devices READ devices CONSTANT)
    Q_PROPERTY(pm::ListModelBase *sessions READ sessions CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr int kRenameMaxLength = 50;

    explicit SessionDevicesState(QObject *parent = nullptr);

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool sessionsReadable() const { return m_sessions.has_value(); }
    [[nodiscard]] QString sessionsHeader() const;
    [[nodiscard]] bool hasOtherSessions() const;
    [[nodiscard]] DeviceRowModel *devices() { return &m_deviceRows; }
    [[nodiscard]] SessionRowModel *sessions() { return &m_sessionRows; }
    [[nodiscard]] QVariantMap texts() const { return session_devices::texts(); }
    [[nodiscard]] std::optional<qint64> targetUid() const { return m_targetUid; }

    /// Takes the route data (uid, username) and loads both lists.
    Q_INVOKABLE void open(const QVariantMap &args);
    Q_INVOKABLE void load();
    Q_INVOKABLE void removeDevice(int row);
    Q_INVOKABLE void removeSession(int row);
    Q_INVOKABLE void signOutOthers();
    /// Asks the view for a name (renameDialogRequested); the name goes to the device of the row,
    /// or for a session row to its device when it has one, else to the session.
    Q_INVOKABLE void renameDevice(int row);
    Q_INVOKABLE void renameFromSession(int row);
    /// The dialog's answer: the trimmed name, sent as it is (empty means the default name).
    Q_INVOKABLE void finishRename(const QString &name);
    Q_INVOKABLE void cancelRename();
    Q_INVOKABLE void back();

    QCoro::Task<void> runLoad();

signals:
    void changed();
    void textsChanged();
    void renameDialogRequested(const QString &initialText);

private:
    struct RenameTarget {
        bool device = true;
        QString id;
    };
    QCoro::Task<void> runRemove(bool device, QString id);
    QCoro::Task<void> runSignOutOthers();
    QCoro::Task<void> runRename(RenameTarget target, QString name);
    QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel, bool destructive);
    void startRename(RenameTarget target, const QString &label);
    void apply(std::optional<SessionList> sessions, std::optional<DeviceList> devices);
    void setBusy(bool on);

    QPointer<router::AppRouter> m_router;
    std::optional<qint64> m_targetUid;
    std::optional<QString> m_username;
    std::optional<SessionList> m_sessions;
    std::optional<DeviceList> m_devices;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<RenameTarget> m_pendingRename;
    DeviceRowModel m_deviceRows;
    SessionRowModel m_sessionRows;
};

} // namespace pm
