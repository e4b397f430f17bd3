// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/l10n/LocalizedText.h"

#include <QVariantMap>

#include <cstddef>

namespace pm::router {
class AppRouter;
}

namespace pm::onboarding {

/// Where the first screens lead: the update opt-in while it was never answered, else the sign-in.
/// A go, so the screen left behind cannot be returned to.
void goPastSetup(router::AppRouter *router);

/// Every text of a view's table in one language, by key: views bind to it and follow the language.
template <std::size_t N>
[[nodiscard]] QVariantMap textMap(const LocalizedText (&rows)[N], const QString &language)
{
    QVariantMap out;
    for (const LocalizedText &row : rows)
        out.insert(QString::fromLatin1(row.key), pickForLanguage(language, row.en, row.zh, row.och));
    return out;
}

} // namespace pm::onboarding
