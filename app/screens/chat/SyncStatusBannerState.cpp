// SPDX-License-Identifier: GPL-3.0-or-later
#include "SyncStatusBannerState.h"

#include "services/l10n/L10n.h"
#include "services/store/MessageSyncService.h"

namespace pm {

namespace {

// %1 is the number of messages, %2 the reply round.
const LocalizedText kTexts[] = {
    {"syncing", "Syncing chat history...", "正在同步聊天记录...", "正在同步聊天記錄..."},
    {"syncingCount", "Syncing history: %1 messages in round %2", "正在同步历史消息：第 %2 轮，共 %1 条",
     "正在同步歷史消息：第 %2 輪，共 %1 條"},
    {"done", "Sync complete: %1 messages", "同步完成：共 %1 条消息", "同步完成：共 %1 條消息"},
};

} // namespace

SyncStatusBannerState::SyncStatusBannerState(QObject *parent) : QObject(parent)
{
    connect(&MessageSyncService::instance(), &MessageSyncService::changed, this, [this](const QString &room) {
        // A notice with an empty room name concerns whichever room is shown; one that names
        // another room is ignored.
        if (room.isEmpty() || room == m_room)
            refresh();
    });
    // The text is stored already translated, so a language change has to rebuild it even when the
    // sync state stands still.
    connect(&L10n::instance(), &L10n::languageChanged, this, &SyncStatusBannerState::refresh);
}

void SyncStatusBannerState::setRoom(const QString &room)
{
    if (room == m_room)
        return;
    m_room = room;
    // Sent before the refresh: a slot that reads shown or text here still gets the values of the
    // previous room.
    emit roomChanged();
    refresh();
}

QString SyncStatusBannerState::bannerText(const MessageSyncService &sync, const QString &room)
{
    if (!L10n::instance().active())
        return {};
    const int count = sync.historySyncCount(room);
    if (sync.isHistorySyncing(room)) {
        // Until the first message is counted the plain text is shown instead of a count of 0.
        if (count < 1)
            return lookupText(kTexts, QStringLiteral("syncing"));
        // The first arg fills %1 and the second %2, wherever they stand in the sentence: 30
        // messages in round 2 come out right in Chinese too, where the round is named first.
        return lookupText(kTexts, QStringLiteral("syncingCount")).arg(count).arg(sync.historySyncRound(room));
    }
    if (sync.isHistorySyncDone(room))
        return lookupText(kTexts, QStringLiteral("done")).arg(count);
    return {};
}

void SyncStatusBannerState::refresh()
{
    const MessageSyncService &sync = MessageSyncService::instance();
    const bool shown = !m_room.isEmpty() && (sync.isHistorySyncing(m_room) || sync.isHistorySyncDone(m_room));
    const QString text = shown ? bannerText(sync, m_room) : QString();
    // Many notices change neither value, and those must not make the bindings update.
    if (shown == m_shown && text == m_text)
        return;
    m_shown = shown;
    m_text = text;
    // One signal serves both properties, so both fields are set before it goes out.
    emit changed();
}

} // namespace pm
