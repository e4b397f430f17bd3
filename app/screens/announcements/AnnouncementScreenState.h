// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AnnouncementApi.h"

#include "core/RecordListModel.h"
#include "models/ServerNotification.h"
#include "models/UserProfile.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include <QQmlComponent>

namespace pm {

class Timer;

/// Where the announcements screen gets its data: the live server unless a test says otherwise.
struct AnnouncementPorts {
    std::function<QCoro::Task<QList<Announcement>>(QString baseUrl)> fetch;
    std::function<QCoro::Task<std::optional<UserProfile>>(QString baseUrl, qint64 uid)> profile;
    [[nodiscard]] static AnnouncementPorts live();
};

/// Cards by id: id, author (the name, else "User <uid>"), time, content.
class AnnouncementRows : public RecordListModel<Announcement> {
public:
    explicit AnnouncementRows(QObject *parent = nullptr);
};

/// The "announcement." entries of the inbox: title, content, time, kind ("edited", "deleted",
/// "created").
class AnnouncementNoticeRows : public RecordListModel<ServerNotification> {
public:
    explicit AnnouncementNoticeRows(QObject *parent = nullptr);
};

/// "/announcement": the server's announcements, newest first, with their authors' names, kept
/// current by the inbox (a silent reload 2 s after new announcement entries) and by coming back
/// to the page; admins create, edit and delete them.
class AnnouncementScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(QString badge READ badge NOTIFY changed)
    Q_PROPERTY(bool inboxLoading READ inboxLoading NOTIFY changed)
    Q_PROPERTY(bool markdown READ markdown NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *announcements READ announcements CONSTANT)
    Q_PROPERTY(pm::ListModelBase *notices READ notices CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr qint64 kReloadDelayMs = 2'000;
    static constexpr int kProfileBatch = 5;

    explicit AnnouncementScreenState(QObject *parent = nullptr);
    explicit AnnouncementScreenState(AnnouncementPorts ports, QObject *parent = nullptr);
    ~AnnouncementScreenState() override;

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool failed() const { return m_error.has_value(); }
    [[nodiscard]] bool canManage() const;
    /// The unread announcement entries as a badge: "" for none, "99+" from 100.
    [[nodiscard]] QString badge() const;
    [[nodiscard]] bool inboxLoading() const;
    [[nodiscard]] bool markdown() const;
    [[nodiscard]] AnnouncementRows *announcements() { return &m_rows; }
    [[nodiscard]] AnnouncementNoticeRows *notices() { return &m_notices; }
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool hasLoaded() const { return m_loaded; }
    [[nodiscard]] bool reloadPending() const;

    /// The screen was shown: follows the inbox and loads with the skeleton.
    Q_INVOKABLE void start();
    /// A load; with the skeleton unless silent.
    Q_INVOKABLE void load(bool showLoading = true);
    /// The router's location, at the start and at every change: coming back to "/announcement" reloads.
    Q_INVOKABLE void locationChanged(const QString &location);
    /// The dialogs' results.
    Q_INVOKABLE void create(const QString &text);
    Q_INVOKABLE void saveEdit(int row, const QString &text);
    /// Asks, with the announcement under the question, then deletes.
    Q_INVOKABLE void confirmDelete(int row, QQmlComponent *preview = nullptr);
    /// The notifications panel closed: its entries are read.
    Q_INVOKABLE void noticesClosed();

    QCoro::Task<void> runLoad(bool showLoading);
    QCoro::Task<void> runCreate(QString text);
    QCoro::Task<void> runEdit(Announcement a, QString text);
    QCoro::Task<void> runDelete(Announcement a);
    /// uid -> username of the authors, five lookups at a time, one batch after the other.
    QCoro::Task<QHash<qint64, QString>> resolveAuthors(QString baseUrl, QList<Announcement> list);

signals:
    void changed();
    void textsChanged();

private:
    /// One of the admins' calls with the signed-in uid and credential; the list reloads after it.
    using Change = std::function<QCoro::Task<bool>(qint64 uid, QString credential)>;
    QCoro::Task<void> runChange(Change call, QString done, QString failed);
    void onInboxChanged();
    void rememberSeen();
    void showNotices();

    AnnouncementPorts m_ports;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_started = false;
    bool m_loading = true;
    bool m_loaded = false;
    std::optional<QString> m_error;
    quint64 m_generation = 0;      // of the load started last
    quint64 m_shownGeneration = 0; // of the load whose list is shown
    QSet<QString> m_seen;
    Timer *m_reload;
    std::optional<QString> m_lastPath;
    AnnouncementRows m_rows;
    AnnouncementNoticeRows m_notices;
};

} // namespace pm
