// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/ChatMessage.h"

#include <QByteArray>
#include <QString>

namespace pm {

// A room's stored history as a file the user keeps: JSON (the messages' local form) or CSV.

/// The messages' local form as one array, indented by two spaces, in the given order.
[[nodiscard]] QByteArray chatHistoryJson(const ChatMessageList &messages);
/// "id,timestamp,sender,text,type" and one line per message, every field quoted, every line
/// ending in a line feed. A field a spreadsheet would read as a formula gets a leading "'".
[[nodiscard]] QByteArray chatHistoryCsv(const ChatMessageList &messages);
/// One CSV field: quoted, quotes doubled, "'" before a leading = + - @ tab or carriage return.
[[nodiscard]] QString csvField(const QString &value);
/// A local time as 2024-01-02T03:04:05.678, without zone.
[[nodiscard]] QString exportTimestamp(qint64 timeMs);
/// "pellmar_chat_" + the room key's letters, digits and dashes + "." + extension.
[[nodiscard]] QString chatExportFileName(const QString &roomKey, const QString &extension);

} // namespace pm
