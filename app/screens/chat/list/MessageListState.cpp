// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageListState.h"

#include "screens/chat/SendFailure.h"

#include "screens/chat/ChatDetailState.h"
#include "services/api/info/FeatureFlags.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "shell/theme/AppTheme.h"

#include "core/Clock.h"

#include <QDateTime>

namespace pm {

using namespace messagelist;

namespace {
// Turns the open chat's messages into the display facts a list row needs, looked up by the
// message's cache key. Changes in the chat, settings, language or read marks don't compute
// anything themselves: they set a stale flag where needed, raise the revision and emit
// revisionChanged. The next read through facts(), rows() or receiptIndex() then rebuilds what is
// stale. Two flags split the cost: m_stale covers the rows and their key index, m_receiptStale the
// receipt position alone, and rebuilding the rows also marks the receipt stale. Played entrances
// and revealed spoilers are kept apart from the rows, so a rebuild doesn't lose them.
const LocalizedText kListTexts[] = {
    {"emptyTitle", "No messages yet", "暂无消息", "暫無消息"},
    {"emptySubtitle", "Send a message to start chatting", "发送一条消息开始聊天吧", "發送一則以啟聊"},
    {"retry", "Retry", "重试", "重試"},
    {"pinned", "Pinned", "已置顶", "已置頂"},
    {"essence", "Essence", "精华", "精華"},
    {"recalled", "Message recalled", "消息已撤回", "消息已撤回"},
};

// Empty while no profile is loaded, so the caller needs no check of its own.
QString ownUsername()
{
    const std::optional<UserProfile> &profile = AuthState::instance().profile();
    return profile ? profile->username : QString();
}
} // namespace

MessageListState::MessageListState(QObject *parent) : QObject(parent)
{
    readSettings();
    // Reacts to the two keys read here alone, so other settings don't make each row ask for its
    // facts again.
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        if (key == settings::messageDisplayStyle.key || key == settings::enableMarkdownRendering.key)
            readSettings();
    });
    // Several facts and texts() are localised. A higher revision is enough to have them read
    // again, and the rows stay as built.
    connect(&L10n::instance(), &L10n::languageChanged, this, &MessageListState::refreshFacts);
    // Read receipts switched, read marks and group read counts.
    connect(&FeatureFlags::instance(), &FeatureFlags::changed, this, &MessageListState::invalidateReceipts);
    connect(&ChatDataService::instance(), &ChatDataService::readStateRevisionChanged, this,
            &MessageListState::invalidateReceipts);
}

MessageListState::~MessageListState() = default;

// Returns early when neither value changed. Both properties share displayStyleChanged, and the
// facts are refreshed as well because textKind depends on the markdown switch.
void MessageListState::readSettings()
{
    const DisplayStyle style = displayStyleOf(SettingsStore::instance().get(settings::messageDisplayStyle));
    const bool markdown = SettingsStore::instance().get(settings::enableMarkdownRendering);
    if (style == m_style && markdown == m_markdown)
        return;
    m_style = style;
    m_markdown = markdown;
    emit displayStyleChanged();
    refreshFacts();
}

void MessageListState::setChat(ChatDetailState *chat)
{
    if (m_chat == chat)
        return;
    // Without this the former chat would go on invalidating a list that no longer shows it.
    for (const auto &c : std::as_const(m_chatConnections))
        disconnect(c);
    m_chatConnections.clear();
    m_chat = chat;
    if (chat) {
        // Only a change of the messages builds the rows again: over a long room that is the costly
        // part, and the room's other changes (its header, the socket, the pins) come often.
        m_chatConnections << connect(chat, &ChatDetailState::messagesChanged, this, &MessageListState::invalidate)
                          << connect(chat, &ChatDetailState::changed, this, &MessageListState::invalidateReceipts)
                          << connect(chat, &ChatDetailState::pinnedBarChanged, this, &MessageListState::refreshFacts)
                          << connect(chat, &ChatDetailState::roomKeyChanged, this, [this] {
                                 // Entrances and revealed spoilers belong to the room just left.
                                 // They are cleared before invalidate(), whose signal makes rows
                                 // read again at once.
                                 m_entrancesTaken.clear();
                                 m_revealed.clear();
                                 invalidate();
                             });
    }
    emit chatChanged();
    invalidate();
}

bool MessageListState::readReceiptsEnabled() const { return FeatureFlags::instance().readReceipt(); }

QString MessageListState::ownAvatar() const
{
    const std::optional<UserProfile> &profile = AuthState::instance().profile();
    return profile ? profile->avatarUrl().value_or(QString()) : QString();
}

QVariantMap MessageListState::texts() const { return L10n::instance().texts(kListTexts); }

// The flag has to be set before the signal: MessageRowFacts answers revisionChanged by calling
// facts() directly, and would otherwise get the old rows. The first such read rebuilds, and the
// other rows reuse the result.
void MessageListState::invalidate()
{
    m_stale = true;
    refreshFacts();
}

// Leaves m_stale alone, so a new read mark costs one search for the receipt position and no
// rebuild of the rows.
void MessageListState::invalidateReceipts()
{
    m_receiptStale = true;
    refreshFacts();
}

void MessageListState::refreshFacts()
{
    ++m_revision;
    emit revisionChanged();
}

void MessageListState::rebuildIfStale()
{
    // The rows come first: rebuild() sets m_receiptStale, and the receipt index is a position in
    // the new m_rows.
    if (m_stale)
        rebuild();
    if (m_receiptStale) {
        m_receiptStale = false;
        m_receiptIndex = readReceiptIndex(m_rows, readFacts());
    }
}

// The peer's read position is filled in for a direct chat only, and stays unset for a group or
// without a chat. The group counts are a pointer into ChatDataService's own table, so the result
// is for immediate use and not for keeping.
ReadFacts MessageListState::readFacts() const
{
    ReadFacts facts;
    facts.enabled = readReceiptsEnabled();
    facts.group = m_chat && m_chat->isGroup();
    if (m_chat && !facts.group)
        facts.peerReadSeq = ChatDataService::instance().peerReadSeq(m_chat->roomKey());
    facts.groupReadCounts = &ChatDataService::instance().groupReadCounts();
    return facts;
}

// Clears before looking at the chat, so that without one the list is empty instead of showing old
// rows. m_indexByKey must match m_rows position for position, which is why both are filled in the
// same pass.
void MessageListState::rebuild()
{
    m_stale = false;
    m_receiptStale = true;
    m_rows.clear();
    m_indexByKey.clear();
    if (!m_chat)
        return;
    const ChatMessageList all = m_chat->roomMessages();
    m_rows.reserve(all.size());
    m_indexByKey.reserve(all.size());
    QSet<qint64> mids;
    mids.reserve(all.size());
    for (const ChatMessage &m : all) {
        // The list shows a mid listed twice once, at its older place.
        if (m.mid()) {
            // With mids 5, 6, 5 the rows are 5 and 6 at positions 0 and 1, and the third message
            // gets neither a row nor an index entry. Messages without a mid skip this test and are
            // all kept.
            if (mids.contains(*m.mid()))
                continue;
            mids.insert(*m.mid());
        }
        // Taken before the append, the size is the position the message is about to get.
        m_indexByKey.insert(m.cacheKey(), int(m_rows.size()));
        m_rows.append(m);
    }
}

// The reference is to the member itself, which a later rebuild clears and fills again, so don't
// hold it across changes.
const QList<ChatMessage> &MessageListState::rows()
{
    rebuildIfStale();
    return m_rows;
}

int MessageListState::receiptIndex()
{
    rebuildIfStale();
    return m_receiptIndex;
}

// Not const, because reading may rebuild. An unknown key gives an empty map, which MessageRowFacts
// shows as default values.
QVariantMap MessageListState::facts(const QString &key)
{
    rebuildIfStale();
    const auto at = m_indexByKey.constFind(key);
    if (at == m_indexByKey.constEnd())
        return {};
    const int index = *at;
    const ChatMessage &m = m_rows.at(index);
    const QString language = L10n::instance().language();
    const ChatMessage *older = index > 0 ? &m_rows.at(index - 1) : nullptr;
    QVariantMap out;
    out.insert(QStringLiteral("showHeader"), showsSenderHeader(m, older));
    out.insert(QStringLiteral("time"), timeLabel(m.timestamp(), QDateTime::fromMSecsSinceEpoch(nowMs()), language));
    // One row at most gets a text: with m_receiptIndex 4 that is row 4, and with -1 none. The
    // index is fresh here because rebuildIfStale() ran above.
    const std::optional<QString> receipt = readReceiptText(m, index, m_receiptIndex, readFacts(), language);
    out.insert(QStringLiteral("receipt"), receipt ? QVariant(*receipt) : QVariant());
    out.insert(QStringLiteral("failure"), sendFailureText(m.ackError(), language));
    out.insert(QStringLiteral("canResend"), mayResendAfter(m.ackError()));
    out.insert(QStringLiteral("senderLabel"), bubbleSenderLabel(m, language));
    out.insert(QStringLiteral("compactLabel"), compactSenderLabel(m, ownUsername()));
    out.insert(QStringLiteral("nameColor"), senderNameColor(m.senderUid(), AppTheme::instance().dark()));
    out.insert(QStringLiteral("bodyKind"), bodyKindName(bodyKindOf(m)));
    out.insert(QStringLiteral("textKind"), textKindName(textKindOf(m.text(), m_markdown)));
    out.insert(QStringLiteral("mentionsMe"), m.mentionsMe());
    out.insert(QStringLiteral("isHttp"), m.media() && isHttpUrl(m.media()->path));
    out.insert(QStringLiteral("hasBytes"), m.media() && m.media()->hasBytes());
    // Only a message the server knows can be pinned, marked essence or carry a receipt.
    bool pinned = false;
    bool essence = false;
    if (m.mid()) {
        for (const PinnedMessage &pin : m_chat->pinnedMessages())
            pinned = pinned || pin.messageId == *m.mid();
        // The essence list counts only while the chat has the feature enabled.
        essence = m_chat->essenceEnabled() && m_chat->essenceMids().contains(*m.mid());
    }
    out.insert(QStringLiteral("pinned"), pinned);
    out.insert(QStringLiteral("essence"), essence);
    // Without a quote the key is left out altogether, unlike "receipt", which is present but
    // invalid. The mid goes out as a double, the script engine's number type, which holds whole
    // numbers exactly up to 2^53.
    if (const std::optional<QuoteHeader> quote = quoteHeaderOf(m, language)) {
        out.insert(QStringLiteral("quote"),
                   QVariantMap{{QStringLiteral("title"), quote->title},
                               {QStringLiteral("body"), quote->body},
                               {QStringLiteral("forward"), quote->forward},
                               {QStringLiteral("mid"), quote->tapMid ? QVariant(double(*quote->tapMid)) : QVariant()},
                               {QStringLiteral("fileHash"), quote->fileHash},
                               {QStringLiteral("fileName"), quote->fileName}});
    }
    return out;
}

// A missing progress reads as 0, and 0.5 gives the text for 50%. The time is the moment of this
// call, passed both as the time and as now, so it takes the short form for today.
QVariantMap MessageListState::placeholderFacts(const QVariantMap &placeholder) const
{
    const QString language = L10n::instance().language();
    const double progress = placeholderProgress(placeholder.value(QStringLiteral("progress")).toDouble());
    return {{QStringLiteral("progress"), progress},
            {QStringLiteral("text"), uploadingText(progress, language)},
            {QStringLiteral("time"),
             timeLabel(QDateTime::fromMSecsSinceEpoch(nowMs()), QDateTime::fromMSecsSinceEpoch(nowMs()), language)}};
}

bool MessageListState::takeEntrance(const QString &selectionKey)
{
    if (!m_chat || m_entrancesTaken.contains(selectionKey))
        return false;
    // Tested before the key is recorded, so asking about a message that isn't fresh doesn't use up
    // its entrance. For a fresh key the first call returns true and the second false.
    if (!m_chat->freshKeyList().contains(selectionKey))
        return false;
    m_entrancesTaken.insert(selectionKey);
    return true;
}

// Holds the revealed keys only; a missing key means hidden. The revision isn't raised, so rows
// aren't told of the change from here.
void MessageListState::setSpoilersRevealed(const QString &key, bool revealed)
{
    if (revealed)
        m_revealed.insert(key);
    else
        m_revealed.remove(key);
}

} // namespace pm
