// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalizedText.h"

namespace pm {

QString pickForLanguage(const QString &language, const char *en, const char *zh, const char *och)
{
    if (language == QLatin1String("en"))
        return QString::fromUtf8(en);
    if (language == QLatin1String("och"))
        return QString::fromUtf8(och);
    return QString::fromUtf8(zh);
}

} // namespace pm
