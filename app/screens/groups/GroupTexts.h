// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"

#include <QString>
#include <QVariantMap>

#include <span>

// The texts of the group pages, one table per page over the rows they share.
namespace pm::groups {

enum class Page { Management, Create, Profile, Search, Essence };

[[nodiscard]] std::span<const LocalizedText> pageTexts(Page page);
/// The page's texts in the window's language; the shared rows come after the page's own.
[[nodiscard]] QString text(Page page, const QString &key);
[[nodiscard]] QVariantMap texts(Page page);

} // namespace pm::groups
