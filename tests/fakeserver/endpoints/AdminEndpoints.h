// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

#include <map>
#include <optional>
#include <string>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>

namespace pm::fake {

/// The server's configuration and default images as the admin console changes them. The settings
/// live in the /info reply itself (FakeServer::info), the secrets beside it.
struct AdminDesk {
    static AdminDesk &of(FakeServer &server);

    /// Every setting name the server offers, as its settings_spec lists them.
    static QStringList offeredSettings();

    /// The secrets the console may set, never part of /info.
    QString captchaSecret;
    QString emailPassword;
    QString platformToken;
    /// Paths that refuse the next call whoever asks ("True" replies become "False", objects an error).
    QStringList refuseNext;
    /// What each rejection sent: qid and the reason (none when it carried none).
    QList<std::pair<qint64, std::optional<QString>>> rejections;
    /// The PNG bytes uploaded per slot.
    QHash<QString, QByteArray> images;
};

/// One punishment as the server keeps it.
struct FakePunishment {
    qint64 id = 0;
    qint64 uid = 0;
    QString kind;
    QString reason;
    std::optional<qint64> expiresAt; // seconds; none: permanent
    qint64 issuedBy = 0;
    qint64 createdAt = 0;
    bool active = true;
};

/// The account management, punishment and server file paths (AdminAccountEndpoints.cpp). The
/// files are the owners' lists of UserFiles; a forced delete takes a file from every owner.
struct AccountDesk {
    static AccountDesk &of(FakeServer &server);

    QList<FakePunishment> punishments;
    qint64 nextPunishmentId = 1;
    /// Served instead of the next replies of a path, in order.
    std::map<std::string, std::deque<SecretReply>> script;
    /// Accounts made through /auth/manage/create, with what it was sent.
    QHash<qint64, Json> created;
};

} // namespace pm::fake
