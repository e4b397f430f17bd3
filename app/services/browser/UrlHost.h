// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

namespace pm::browser {

/// A host as trust rules and host lists compare it: trimmed, lower case, without the root's trailing dot,
/// in its ASCII (IDNA) form. Empty when the text is no valid host name, so it matches nothing.
[[nodiscard]] QString normalizeHost(const QString &host);

/// normalizeHost of the URL's own host (never its user info); empty when it has none.
[[nodiscard]] QString hostOf(const QUrl &url);

/// A URL as the debug log may show it: no password, query or fragment.
[[nodiscard]] QString loggableUrl(const QUrl &url);
[[nodiscard]] QString loggableUrl(const QString &url);

} // namespace pm::browser
