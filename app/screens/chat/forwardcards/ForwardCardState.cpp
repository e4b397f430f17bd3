// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForwardCardState.h"

#include "ForwardCardTexts.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatDataService.h"

#include <QJSValue>
#include <QSet>

namespace pm {

namespace {

// Turns a forwarded-history value from QML into an optional bundle and derives the card's names,
// avatars, titles and rows from it. Nothing derived is stored: the getters compute from m_bundle,
// the current language and the cached profiles when read. So changed() is emitted when the chat
// data, the language or the signed-in account changes, and bindings read again. Setting a bundle
// also requests sender profiles that are not cached yet.
QString language() { return L10n::instance().language(); }

// Takes the uid alone and touches no card, so it may outlive the one that started it. A failure is
// logged at debug level and stops here, leaving the other senders' requests unaffected.
QCoro::Task<void> prefetchOne(qint64 uid)
{
    try {
        co_await ChatDataService::instance().ensureUserProfile(uid);
    } catch (...) {
        appLogger().debug(QStringLiteral("Failed to prefetch sender profile for uid=") + QString::number(uid)
                          + QStringLiteral(": ") + currentFailureText());
    }
}

} // namespace

ForwardCardState::ForwardCardState(QObject *parent) : QObject(parent)
{
    m_data = &ChatDataService::instance();
    // The callback captures this and is not a Qt connection, so the destructor has to remove it;
    // the two connections below end with the object.
    m_listener = m_data->addListener([this] { emit changed(); });
    connect(&L10n::instance(), &L10n::languageChanged, this, &ForwardCardState::changed);
    connect(&AuthState::instance(), &AuthState::changed, this, &ForwardCardState::changed);
}

ForwardCardState::~ForwardCardState()
{
    if (m_data && m_listener)
        m_data->removeListener(*m_listener);
}

void ForwardCardState::setBundle(const QVariant &given)
{
    // A JS object from QML arrives wrapped.
    const QVariant value = given.metaType() == QMetaType::fromType<QJSValue>() ? given.value<QJSValue>().toVariant()
                                                                               : given;
    m_value = value;
    // An invalid or null value clears the bundle, and the getters then fall back to empty text or
    // their bare prefix.
    m_bundle = value.isValid() && !value.isNull() ? MergedForwardBundle::fromJson(json::fromVariant(value))
                                                  : std::nullopt;
    if (m_bundle)
        prefetchSenderProfiles(m_bundle->messages);
    emit bundleChanged();
    emit changed();
}

std::optional<UserProfile> ForwardCardState::cachedProfile(qint64 uid)
{
    const AuthState &auth = AuthState::instance();
    // The account's own profile comes from AuthState even when that is empty; the chat cache is
    // not consulted for it. Other users are looked up by a prefixed key, 42 as "U42".
    if (auth.uid() == uid)
        return auth.profile();
    return ChatDataService::instance().profileFor(QStringLiteral("U") + QString::number(uid));
}

void ForwardCardState::prefetchSenderProfiles(const QList<MergedForwardItem> &items)
{
    QSet<qint64> asked;
    for (const MergedForwardItem &item : items) {
        // Senders without a uid or with a negative one are skipped, and repeats are asked for
        // once: uids 7, 7, -1 lead to at most one request, for 7.
        if (!item.senderUid || *item.senderUid < 0 || asked.contains(*item.senderUid))
            continue;
        asked.insert(*item.senderUid);
        if (!cachedProfile(*item.senderUid))
            runDetached(prefetchOne(*item.senderUid), QStringLiteral("ForwardCard.prefetchSenderProfiles"));
    }
}

QString ForwardCardState::nameOf(const MergedForwardItem &item) const
{
    // The lookup returns an empty name when no profile is cached, so senderDisplayName() has to
    // cope with that.
    return senderDisplayName(item.senderUid, item.senderName, language(), [](qint64 uid) {
        const std::optional<UserProfile> p = cachedProfile(uid);
        return p ? p->username : QString();
    });
}

QString ForwardCardState::avatarOf(std::optional<qint64> uid)
{
    if (!uid || *uid < 0)
        return {};
    const std::optional<UserProfile> p = cachedProfile(*uid);
    return p ? p->avatarUrl().value_or(QString()) : QString();
}

bool ForwardCardState::inlineCard() const { return m_bundle && showsInline(*m_bundle); }

QString ForwardCardState::sourceName() const { return m_bundle ? forwardSourceName(*m_bundle, language()) : QString(); }

// first() on an empty list is undefined behaviour, so hasFirst() has to be tested before it, here
// and in the two getters below.
QString ForwardCardState::firstSender() const { return hasFirst() ? nameOf(m_bundle->messages.first()) : QString(); }

QString ForwardCardState::firstAvatarUrl() const
{
    return hasFirst() ? avatarOf(m_bundle->messages.first().senderUid) : QString();
}

QString ForwardCardState::firstContent() const
{
    // Content of nothing but whitespace counts as empty; other content is returned untrimmed,
    // unlike in rows().
    return hasFirst() && !m_bundle->messages.first().content.trimmed().isEmpty() ? m_bundle->messages.first().content
                                                                                 : QString();
}

QString ForwardCardState::fromText() const
{
    return pickForLanguage(language(), "From ", "来自 ", "自 ") + sourceName();
}

QString ForwardCardState::mergedTitle() const
{
    const QString name = sourceName();
    const QString lang = language();
    // These two languages put words on both sides of the name, so a translated prefix as in
    // fromText() is not enough. Other languages get the English form.
    if (lang == QLatin1String("zh"))
        return QStringLiteral("来自 ") + name + QStringLiteral(" 的转发记录");
    if (lang == QLatin1String("och"))
        return QStringLiteral("自 ") + name + QStringLiteral(" 之轉發記");
    return QStringLiteral("Redirected history from ") + name;
}

QString ForwardCardState::countText() const
{
    // Uses the bundle's own messageCount, not the length of its message list; zero or less gives
    // no text.
    return m_bundle && m_bundle->messageCount > 0 ? forwardedCountText(m_bundle->messageCount, language()) : QString();
}

QString ForwardCardState::pageTitle() const
{
    return pickForLanguage(language(), "Redirected history · ", "转发记录 · ", "轉發記 · ") + sourceName();
}

QString ForwardCardState::noContentText() const
{
    return pickForLanguage(language(), "No content", "无内容", "無內容");
}

QVariantList ForwardCardState::rows() const
{
    QVariantList out;
    if (!m_bundle)
        return out;
    for (const MergedForwardItem &item : m_bundle->messages) {
        // Only an item with a file hash gets a file line: its name, or the hash when there is no
        // name. An empty name is replaced by the hash below, so the line does not end up blank
        // while a hash is there to show.
        const QString fileLine = item.fileHash ? item.fileName.value_or(*item.fileHash) : QString();
        out.append(
            QVariantMap{{QStringLiteral("name"), nameOf(item)},
                        {QStringLiteral("avatarUrl"), avatarOf(item.senderUid)},
                        {QStringLiteral("content"), item.content.trimmed()},
                        {QStringLiteral("fileLine"), fileLine.isEmpty() && item.fileHash ? *item.fileHash : fileLine}});
    }
    return out;
}

} // namespace pm
