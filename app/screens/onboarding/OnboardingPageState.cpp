// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingPageState.h"

namespace pm {

OnboardingPageState::OnboardingPageState(std::span<const LocalizedText> texts, QObject *parent)
    : QObject(parent), m_texts(texts)
{
}

void OnboardingPageState::setRouter(router::AppRouter *router)
{
    if (router == m_router)
        return;
    m_router = router;
    emit changed();
}

void OnboardingPageState::setLanguage(const QString &language)
{
    if (language == m_language)
        return;
    m_language = language;
    emit changed();
}

QString OnboardingPageState::text(const QString &key) const
{
    for (const LocalizedText &row : m_texts)
        if (key == QLatin1String(row.key))
            return pickForLanguage(m_language, row.en, row.zh, row.och);
    return key;
}

QVariantMap OnboardingPageState::texts() const
{
    QVariantMap out;
    for (const LocalizedText &row : m_texts)
        out.insert(QString::fromLatin1(row.key), pickForLanguage(m_language, row.en, row.zh, row.och));
    return out;
}

} // namespace pm
