// SPDX-License-Identifier: GPL-3.0-or-later
#include "RsaKeyTrust.h"

#include "core/Log.h"
#include "services/api/PmApiClient.h"

#include <QCryptographicHash>

namespace pm {

namespace {
// Turns public key texts into one canonical form and builds the results of a key check on top of
// it. Comparison, storage and fingerprints all go through normalizePem, so two texts of one key
// that differ in line breaks count as equal. A result is made by one of three factories, which
// fill just the fields their kind has, and readers must expect the other optional to be empty.
const QString kBegin = QStringLiteral("-----BEGIN PUBLIC KEY-----");
const QString kEnd = QStringLiteral("-----END PUBLIC KEY-----");

} // namespace

// One rule for the pins, the registry and the key that seals requests.
QString authorityOf(const QString &baseUrl) { return PmApiClient::authorityOf(baseUrl); }

QString normalizePem(const QString &pem)
{
    QString body = pem;
    // The markers contain blanks themselves, so they have to go before the blanks are removed, or
    // they would no longer be found.
    body.remove(kBegin);
    body.remove(kEnd);
    body.remove(QLatin1Char('\n'));
    body.remove(QLatin1Char('\r'));
    body.remove(QLatin1Char(' '));
    body = body.trimmed();
    if (body.isEmpty())
        return {};
    QString out = kBegin + QLatin1Char('\n');
    // A body of 130 characters gives lines of 64, 64 and 2. Normalising the result again yields
    // the same text, so stored keys can be passed in once more.
    for (qsizetype i = 0; i < body.size(); i += 64)
        out += body.mid(i, 64) + QLatin1Char('\n');
    out += kEnd + QLatin1Char('\n');
    return out;
}

QString keyFingerprint(const QString &pem)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(normalizePem(pem).toUtf8(), QCryptographicHash::Sha256).toHex());
}

RsaKeyCheckResult RsaKeyCheckResult::changed(QString authority, QString livePem, QString savedPem)
{
    RsaKeyCheckResult r;
    r.m_kind = RsaKeyCheckKind::changed;
    r.m_authority = std::move(authority);
    r.m_live = std::move(livePem);
    r.m_saved = std::move(savedPem);
    return r;
}

// Carries no live key, so log() prints live=null for a match even when the server did present its
// key.
RsaKeyCheckResult RsaKeyCheckResult::matches(QString authority, QString savedPem)
{
    RsaKeyCheckResult r;
    r.m_kind = RsaKeyCheckKind::matches;
    r.m_authority = std::move(authority);
    r.m_saved = std::move(savedPem);
    return r;
}

RsaKeyCheckResult RsaKeyCheckResult::firstTime(QString authority, bool dismissed, std::optional<QString> livePem)
{
    RsaKeyCheckResult r;
    r.m_kind = RsaKeyCheckKind::firstTime;
    r.m_authority = std::move(authority);
    r.m_dismissed = dismissed;
    r.m_live = std::move(livePem);
    return r;
}

std::optional<QString> RsaKeyCheckResult::liveFingerprint() const
{
    return m_live ? std::optional(keyFingerprint(*m_live)) : std::nullopt;
}

std::optional<QString> RsaKeyCheckResult::savedFingerprint() const
{
    return m_saved ? std::optional(keyFingerprint(*m_saved)) : std::nullopt;
}

bool RsaKeyCheckResult::wantsFirstConnectPrompt() const
{
    // The body is tested too, because a live text made of nothing but markers and blanks has no
    // key to show.
    return m_kind == RsaKeyCheckKind::firstTime && !m_dismissed && m_live && !normalizePem(*m_live).isEmpty();
}

QString RsaKeyCheckResult::kindName(RsaKeyCheckKind kind)
{
    switch (kind) {
    case RsaKeyCheckKind::firstTime: return QStringLiteral("firstTime");
    case RsaKeyCheckKind::matches: return QStringLiteral("matches");
    case RsaKeyCheckKind::changed: return QStringLiteral("changed");
    }
    return {};
}

void RsaKeyCheckResult::log() const
{
    const QString live = liveFingerprint().value_or(QStringLiteral("null"));
    const QString saved = savedFingerprint().value_or(QStringLiteral("null"));
    appLogger().info(QStringLiteral("RsaKeyTrustService check: ") + kindName(m_kind) + QStringLiteral(" (live=") + live
                     + QStringLiteral(", saved=") + saved + QLatin1Char(')'));
}

} // namespace pm
