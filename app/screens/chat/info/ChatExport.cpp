// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatExport.h"

#include "core/JsonType.h"

#include <QDateTime>

namespace pm {

// Turns a list of messages into the bytes of a JSON or CSV export and builds a file name for it.
// Text that is not valid UTF-8 is replaced in the JSON instead of making the dump throw.
QByteArray chatHistoryJson(const ChatMessageList &messages)
{
    Json array = Json::array();
    for (const ChatMessage &m : messages)
        array.push_back(m.toJson());
    return QByteArray::fromStdString(array.dump(2, ' ', false, Json::error_handler_t::replace));
}

QString csvField(const QString &value)
{
    QString out = value;
    // Quotes are doubled before the outer pair is added, or that pair would be doubled too. The
    // value =1+"a" ends up as "'=1+""a""".
    out.replace(u'"', QStringLiteral("\"\""));
    // A spreadsheet runs a cell that starts like a formula; a peer's text must stay text.
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!out.isEmpty() && kFormulaStarts.contains(out.front()))
        out.prepend(u'\'');
    return u'"' + out + u'"';
}

QString exportTimestamp(qint64 timeMs)
{
    // Local time, written without an offset.
    return QDateTime::fromMSecsSinceEpoch(timeMs).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QByteArray chatHistoryCsv(const ChatMessageList &messages)
{
    QString out = QStringLiteral("id,timestamp,sender,text,type\n");
    for (const ChatMessage &m : messages) {
        // Every field is quoted, so commas and line breaks in a message stay within its cell. A
        // missing sender name gives "".
        out += csvField(m.id()) + u',' + csvField(exportTimestamp(m.timestampMs())) + u','
            + csvField(m.senderName().value_or(QString())) + u',' + csvField(m.text()) + u','
            + csvField(memberName(m.type())) + u'\n';
    }
    return out.toUtf8();
}

QString chatExportFileName(const QString &roomKey, const QString &extension)
{
    QString safe;
    for (const QChar c : roomKey) {
        const char16_t u = c.unicode();
        // Other characters are dropped, so separators and dots cannot reach the name: "a/b.1"
        // becomes "ab1".
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-')
            safe += c;
    }
    return QStringLiteral("pellmar_chat_") + safe + u'.' + extension;
}

} // namespace pm
