// SPDX-License-Identifier: GPL-3.0-or-later
#include "RsaKeyTrustService.h"

#include "RsaKeyStore.h"

namespace pm {

RsaKeyCheckResult RsaKeyTrustService::check(const QString &authority, const std::optional<QString> &livePem)
{
    auto &store = RsaKeyStore::instance();
    const std::optional<QString> saved = store.getSaved(authority);
    const bool dismissed = store.isDismissed(authority).has_value();
    if (!saved)
        return RsaKeyCheckResult::firstTime(dismissed, livePem);
    if (livePem && normalizePem(*livePem) != normalizePem(*saved))
        return RsaKeyCheckResult::changed(*livePem, *saved);
    return RsaKeyCheckResult::matches(*saved);
}

} // namespace pm
