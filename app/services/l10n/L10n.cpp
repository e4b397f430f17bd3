// SPDX-License-Identifier: GPL-3.0-or-later
#include "L10n.h"

#include "services/l10n/AppLocalizations.h"
#include "services/l10n/TextTables.h"

#include <QJSEngine>

namespace pm {

L10n *L10n::create(QQmlEngine *, QJSEngine *)
{
    L10n *l = &instance();
    QJSEngine::setObjectOwnership(l, QJSEngine::CppOwnership);
    return l;
}

QString L10n::language() const
{
    const AppLocalizations *l = AppLocalizations::of(this);
    return l ? l->localeName() : QString();
}

void L10n::setActive(const AppLocalizations *localizations)
{
    if (AppLocalizations::of(this) == localizations)
        return;
    AppLocalizations::setActive(localizations);
    emit languageChanged();
}

QString L10n::pick(const QString &en, const QString &zh, const QString &och) const
{
    return pickText(AppLocalizations::of(this), en, zh, och);
}

QString L10n::settingsText(const QString &key) const { return pm::settingsText(AppLocalizations::of(this), key); }

QString L10n::apiErrorMessage(const QString &code, const QString &message) const
{
    return pm::apiErrorMessage(AppLocalizations::of(this), code, message);
}

QString L10n::formatBytes(qint64 bytes, bool iecUnits) const { return pm::formatBytes(bytes, iecUnits); }

} // namespace pm
