// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace pm {

/// One server-wide notice. Its id is its creation time in seconds as text; edits and deletes
/// name it by that ("time_stamp").
struct Announcement {
    QString id;
    qint64 senderUid = 0;
    QString content;
    std::optional<QString> authorName; // filled in once the author's profile is known
    bool operator==(const Announcement &) const = default;
};

/// The id read as decimal seconds, in milliseconds; 0 when it is no number.
[[nodiscard]] qint64 announcementTimeMs(const Announcement &a);

namespace api {

/// The announcements of a query_all body (an object of id -> {"sender", "content"}), newest
/// first by the id's number. Throws for a body that is no object or a member that does not read.
[[nodiscard]] QList<Announcement> readAnnouncements(const QByteArray &body);

/// GET /announcement/query_all; an empty list for a status other than 200 and on any failure
/// (logged "getAnnouncements failed").
QCoro::Task<QList<Announcement>> getAnnouncements(QString baseUrl);
/// The changes are admins' own, signed with the uid and credential; true when the server took them.
QCoro::Task<bool> uploadAnnouncement(qint64 uid, QString credential, QString content);
QCoro::Task<bool> editAnnouncement(qint64 uid, QString credential, QString id, QString content);
QCoro::Task<bool> deleteAnnouncement(qint64 uid, QString credential, QString id);

} // namespace api

} // namespace pm
