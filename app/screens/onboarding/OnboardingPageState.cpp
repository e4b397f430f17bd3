// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingPageState.h"

#include "services/l10n/L10n.h"

namespace pm {

// Gives a page its router and its texts, and passes language changes on as textsChanged(). Only a
// span of the table is stored, so the table must outlive the page; a static array does.
OnboardingPageState::OnboardingPageState(std::span<const LocalizedText> texts, QObject *parent)
    : QObject(parent), m_texts(texts)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &OnboardingPageState::textsChanged);
}

void OnboardingPageState::setRouter(router::AppRouter *router)
{
    if (router == m_router)
        return;
    m_router = router;
    emit changed();
}

QString OnboardingPageState::text(const QString &key) const { return lookupText(m_texts, key); }

QVariantMap OnboardingPageState::texts() const { return L10n::instance().texts(m_texts); }

} // namespace pm
