// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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

} // namespace pm::fake
