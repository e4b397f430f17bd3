// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

#include <QString>

namespace pm::fake {

/// The server's announcements: a plain GET of every one (/announcement/query_all, an object of
/// "<creation second>" -> {"sender", "content"}), and the admins' upload, edit and delete inside
/// the envelope. Each change files an "announcement.*" entry in every account's inbox.
struct Announcements {
    /// Puts one in as if it had been posted at that second (no inbox entries); returns its id.
    static QString post(FakeServer &server, qint64 sender, const QString &content, qint64 second);
    /// What upload_announcement does for sender: the announcement at the current second and its
    /// "announcement.created" entry in every inbox (another user's client posting); returns its id.
    static QString upload(FakeServer &server, qint64 sender, const QString &content);
    /// Every announcement, in the order they were posted.
    static Json &all(FakeServer &server);
    /// The reply of the next query_all instead of the list: a status and a raw body.
    static void failNextQuery(FakeServer &server, int status, const QByteArray &body = {});
};

} // namespace pm::fake
