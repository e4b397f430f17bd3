// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatEnums.h"

#include <array>

namespace pm {

namespace {

// Converts the chat enums to names and back, and reads stored indexes and room keys into enum
// values. The two name tables are indexed by the enum's numeric value, so their order must match
// the enumerators, and their sizes also set the accepted index range. Lookups by index fall back
// to a default, while lookups by name report an unknown name as empty.
constexpr std::array<const char *, 4> kStatusNames{"pending", "sent", "delivered", "failed"};
constexpr std::array<const char *, 6> kTypeNames{"text", "image", "video", "audio", "file", "mergedForward"};

template <std::size_t N>
QString nameAt(const std::array<const char *, N> &names, int index)
{
    // at() checks the bound and throws std::out_of_range; a negative index becomes a huge unsigned
    // value and is caught the same way.
    return QString::fromLatin1(names.at(static_cast<std::size_t>(index)));
}

template <std::size_t N>
std::optional<int> indexOf(const std::array<const char *, N> &names, const QString &name)
{
    for (std::size_t i = 0; i < N; ++i) {
        // The match is exact and case-sensitive: "Sent" is not found, "sent" gives 1.
        if (name == QLatin1String(names[i]))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

} // namespace

QString memberName(MessageStatus v) { return nameAt(kStatusNames, static_cast<int>(v)); }
QString memberName(MessageType v) { return nameAt(kTypeNames, static_cast<int>(v)); }

QString memberName(ChatType v) { return v == ChatType::group ? QStringLiteral("group") : QStringLiteral("direct"); }

QString memberName(ChatWsState v)
{
    // With no default label, the compiler can warn when a new state is not handled here.
    switch (v) {
    case ChatWsState::disconnected: return QStringLiteral("disconnected");
    case ChatWsState::connecting: return QStringLiteral("connecting");
    case ChatWsState::connected: return QStringLiteral("connected");
    case ChatWsState::authenticated: return QStringLiteral("authenticated");
    }
    Q_UNREACHABLE();
    return {};
}

QString memberName(ChatWsPingAction v)
{
    switch (v) {
    case ChatWsPingAction::send: return QStringLiteral("send");
    case ChatWsPingAction::reconnect: return QStringLiteral("reconnect");
    case ChatWsPingAction::passive: return QStringLiteral("passive");
    }
    Q_UNREACHABLE();
    return {};
}

QString memberName(CandidateConnectionResult v)
{
    switch (v) {
    case CandidateConnectionResult::authenticated: return QStringLiteral("authenticated");
    case CandidateConnectionResult::authenticationFailed: return QStringLiteral("authenticationFailed");
    case CandidateConnectionResult::connectionFailed: return QStringLiteral("connectionFailed");
    }
    Q_UNREACHABLE();
    return {};
}

QString textForm(MessageStatus v) { return QStringLiteral("MessageStatus.") + memberName(v); }
QString textForm(MessageType v) { return QStringLiteral("MessageType.") + memberName(v); }
QString textForm(ChatType v) { return QStringLiteral("ChatType.") + memberName(v); }
QString textForm(ChatWsState v) { return QStringLiteral("ChatWsState.") + memberName(v); }
QString textForm(ChatWsPingAction v) { return QStringLiteral("ChatWsPingAction.") + memberName(v); }
// The prefix starts with an underscore, unlike the other text forms.
QString textForm(CandidateConnectionResult v) { return QStringLiteral("_CandidateConnectionResult.") + memberName(v); }

MessageStatus messageStatusFromIndex(qint64 index)
{
    // Compared as 64-bit before the cast, so a huge value cannot wrap into range. With four names,
    // 3 gives failed, while 4 and -1 both give sent.
    if (index < 0 || index >= static_cast<qint64>(kStatusNames.size()))
        return MessageStatus::sent;
    return static_cast<MessageStatus>(index);
}

MessageType messageTypeFromIndex(qint64 index)
{
    // Six names make 5 the last valid index; 6 or a negative value is treated as text.
    if (index < 0 || index >= static_cast<qint64>(kTypeNames.size()))
        return MessageType::text;
    return static_cast<MessageType>(index);
}

std::optional<MessageType> messageTypeFromName(const QString &name)
{
    if (auto i = indexOf(kTypeNames, name))
        return static_cast<MessageType>(*i);
    return std::nullopt;
}

std::optional<MessageStatus> messageStatusFromName(const QString &name)
{
    if (auto i = indexOf(kStatusNames, name))
        return static_cast<MessageStatus>(*i);
    return std::nullopt;
}

ChatType chatTypeForRoomKey(const QString &roomKey)
{
    // Only a leading capital G means a group; an empty key or one starting with "g" counts as
    // direct.
    return roomKey.startsWith(QLatin1Char('G')) ? ChatType::group : ChatType::direct;
}

} // namespace pm
