// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

#include <QByteArray>
#include <QString>

namespace pm::fake::updates {

/// The path below which releases are published: "<repository>/releases/download/<tag>/<file>".
inline const QString kRepository = QStringLiteral("/repo");

/// How one update path answers beyond its body.
struct Script {
    int status = 200;
    int delayMs = 0;
    bool hang = false;
    qint64 stallAfter = -1; // body bytes sent before the server stops sending
    qint64 dropAfter = -1;  // body bytes sent before the connection is cut
    QString location;       // a Location header (a redirect with status 3xx)
};

/// "/updates/pmc/latest" answers this text (404 until set).
void setLatest(FakeServer &server, const QByteArray &body, Script script = {});
/// "/updates/pmc/log" answers this text (404 until set).
void setChangelog(FakeServer &server, const QByteArray &body, Script script = {});
/// Publishes an asset of the release with the tag (the percent-encoded version) and, beside it
/// as "<file>.sha256", the digest in sha256sum's form: of these bytes, or the given text.
void publishAsset(FakeServer &server, const QString &tag, const QString &file, const QByteArray &bytes,
                  Script script = {}, std::optional<QByteArray> digestText = std::nullopt);
/// The asset's ".sig" file (served only once set).
void publishSignature(FakeServer &server, const QString &tag, const QString &file, const QByteArray &text);
/// Takes the published digest away (its path answers 404).
void withdrawDigest(FakeServer &server, const QString &tag, const QString &file);
/// The sha256sum line of bytes.
[[nodiscard]] QByteArray digestLine(const QByteArray &bytes, const QString &file);

} // namespace pm::fake::updates
