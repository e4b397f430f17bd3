// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace pm::update {

/// What the latest-version text of the update server says.
struct ReleaseInfo {
    QString version; // without the leading "v"
    QString notes;   // cleaned, possibly empty
    bool operator==(const ReleaseInfo &) const = default;
};

/// One to four dot-separated numbers, an optional "-suffix"; a leading "v" is not part of it.
[[nodiscard]] const QRegularExpression &versionPattern();

/// The version must open the text's first line, so a status line or an error page that happens to
/// hold a number is never read as a release. A bare number without "v" and without a dot is no
/// version ("503 Service Unavailable"). Texts with "<" (HTML) are refused.
[[nodiscard]] std::optional<ReleaseInfo> parseReleasePayload(const QString &text);

/// Drops the separators written between the version and the notes on the version's line.
[[nodiscard]] QString cleanReleaseNotes(const QString &text);

/// Negative when a is older than b, 0 when equal, positive when newer. A "+build" suffix is
/// ignored; a pre-release ("-rc1") compares by its numeric part and sorts before the release.
[[nodiscard]] int compareVersions(const QString &a, const QString &b);

/// The body of a reply as text: UTF-8, malformed sequences replaced.
[[nodiscard]] QString replyText(const QByteArray &body);

} // namespace pm::update
