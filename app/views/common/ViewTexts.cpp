// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewTexts.h"

namespace pm {

// Returns the English text, whatever the other two arguments hold.
QString ViewTexts::pick(const QString &en, const QString &zh, const QString &och) const
{
    Q_UNUSED(zh)
    Q_UNUSED(och)
    return en;
}

} // namespace pm
