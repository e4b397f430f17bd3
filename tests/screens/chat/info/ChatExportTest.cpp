// SPDX-License-Identifier: GPL-3.0-or-later
// The history export's two formats and its file names.
#include "screens/chat/info/ChatExport.h"
#include "SentMessage.h"
#include "core/Json.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace pm::test {
namespace {

// The id has to be a decimal number, since toLongLong() turns anything else into 0. An empty
// optional for the sender stands for a message without a name.
ChatMessage message(const QString &id, qint64 ts, const QString &text, std::optional<QString> sender,
                    MessageType type = MessageType::text)
{
    return SentMessage{
        .mid = id.toLongLong(), .timestampMs = ts, .text = text, .senderName = std::move(sender), .type = type}
        .make();
}

TEST(ChatExport, CsvFieldsAreQuotedAndNeverReadAsFormulas)
{
    struct Case {
        QString in;
        QString out;
    };
    // Quotes inside a field are doubled. A field that starts with =, +, -, @, tab or carriage
    // return gets an apostrophe in front, inside the quotes, because spreadsheets may run such
    // text as a formula. Only the first character matters, so "a=b" stays as it is.
    const Case cases[] = {
        {QString(), "\"\""},
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "\"'+1\""},
        {"-2", "\"'-2\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tcmd", "\"'\tcmd\""},
        {"\rcmd", "\"'\rcmd\""},
        {"a=b", "\"a=b\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(csvField(c.in), c.out) << c.in.toStdString();
}

TEST(ChatExport, CsvHasTheHeaderAndOneLinePerMessageInTheGivenOrder)
{
    // The time is built as local time and the expected text is local too, so the result does not
    // hang on the machine's time zone.
    const qint64 ts = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678)).toMSecsSinceEpoch();
    // The newer message is passed first and stays first, so the export does not sort. The missing
    // sender becomes an empty quoted field, which keeps five columns in the row, and the line
    // break in the text stays inside its quotes.
    const QByteArray csv = chatHistoryCsv(
        {message("2", ts, "He said \"go\"\nthen left", QStringLiteral("bob"), MessageType::mergedForward),
         message("1", ts - 1000, "图片", std::nullopt, MessageType::image)});
    EXPECT_EQ(QString::fromUtf8(csv).toStdString(),
              "id,timestamp,sender,text,type\n"
              "\"2\",\"2024-01-02T03:04:05.678\",\"bob\",\"He said \"\"go\"\"\nthen left\",\"mergedForward\"\n"
              "\"1\",\"2024-01-02T03:04:04.678\",\"\",\"图片\",\"image\"\n");
}

TEST(ChatExport, JsonIsTheLocalFormIndentedByTwo)
{
    const ChatMessage a = message("2", 2000, "b", QStringLiteral("bob"));
    const ChatMessage b = message("1", 1000, "a", std::nullopt);
    const QByteArray text = chatHistoryJson({a, b});
    // Two spaces before the object and four before its first key show the indent of two on both
    // levels.
    EXPECT_TRUE(text.startsWith("[\n  {\n    \""));
    const std::optional<Json> parsed = json::parse(QByteArrayView(text));
    ASSERT_TRUE(parsed && parsed->is_array());
    ASSERT_EQ(parsed->size(), 2u);
    // The text is parsed back and compared with toJson(), so the check covers each message's
    // content and the order of the two without fixing the layout of every field.
    EXPECT_EQ((*parsed)[0], a.toJson());
    EXPECT_EQ((*parsed)[1], b.toJson());
    EXPECT_EQ(chatHistoryJson({}), "[]");
}

TEST(ChatExport, FileNamesKeepOnlyLettersDigitsAndDashesOfTheRoomKey)
{
    EXPECT_EQ(chatExportFileName("U42", "csv"), "pellmar_chat_U42.csv");
    EXPECT_EQ(chatExportFileName("G-7", "json"), "pellmar_chat_G-7.json");
    // Dots and slashes are dropped, so the key cannot lead out of the chosen folder:
    // "../../etc/passwd" leaves just "etcpasswd".
    EXPECT_EQ(chatExportFileName("../../etc/passwd", "csv"), "pellmar_chat_etcpasswd.csv");
    // The Chinese character is a letter in Unicode but is dropped as well, so only ASCII letters
    // may pass. A check with QChar::isLetter() would let it through.
    EXPECT_EQ(chatExportFileName("U1 \\ :*?\"<>|群", "json"), "pellmar_chat_U1.json");
}

} // namespace
} // namespace pm::test
