// SPDX-License-Identifier: GPL-3.0-or-later
// What the chat screen does about a refused or failed send, and the texts it shows.
#include "screens/chat/SendFailure.h"
#include "TestApp.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"

// Checks three free functions that deal with a failed send: sendFailureAction picks what to do
// from the failure and the cached message, messageWithClientMid looks that message up in a room's
// list, and sendFailureText words the error code in the active language. The helpers message() and
// media() build the cached message, which carries the same client id as the failure.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;

namespace {

const QString kClientMid = QStringLiteral("c1767225600000000");

// Media alone decides the type and text: with media the message is an image reading "[IMAGE]",
// without it a text reading "hello". The voice case is therefore an image by type as well, and
// differs by the duration in its media.
ChatMessage message(std::optional<MessageMedia> media, std::optional<qint64> quoteMid = std::nullopt)
{
    ChatMessageData d;
    d.id = QStringLiteral("local-1");
    d.clientMid = kClientMid;
    d.status = MessageStatus::failed;
    d.isMe = true;
    d.type = media ? MessageType::image : MessageType::text;
    d.text = media ? QStringLiteral("[IMAGE]") : QStringLiteral("hello");
    d.media = std::move(media);
    d.quoteMid = quoteMid;
    return ChatMessage(std::move(d));
}

// No hash and an empty hash are different inputs: std::nullopt leaves fileHash unset, while
// QString() sets it to an empty string. Both are tested.
MessageMedia media(std::optional<QString> hash, const QString &path = QStringLiteral("/home/me/Pictures/cat.png"))
{
    MessageMedia m;
    m.path = path;
    m.fileName = QStringLiteral("cat.png");
    m.fileHash = std::move(hash);
    return m;
}

class SendFailureTest : public test::AppTest {
protected:
    bool registerPlugins() const override { return false; }
};

TEST_F(SendFailureTest, FileMessagesGoOnceMoreOverHttpOthersAreExplained)
{
    const SendFailure failure{kClientMid, QStringLiteral("rate_limited")};
    // The path is a URL that ends in the hash, so the test can tell that content is the bare hash
    // and not the path.
    MessageMedia voice = media(QStringLiteral("h-voice"), QStringLiteral("https://chat.example.com/file/h-voice"));
    voice.durationMs = 3200;
    struct Case {
        const char *name;
        std::optional<ChatMessage> cached;
        SendFailureAction action;
    };
    // The server's code is shown only where no file can be sent again; the fallback for a file
    // drops it. Quoting does not change the choice, as the text message quotes 17 and is still
    // only explained. Members left out of an expected fallback keep their defaults and are
    // compared too, so the image must not come out with a duration.
    const std::vector<Case> cases = {
        {"no longer cached", std::nullopt, SendFailureShowText{"rate_limited"}},
        {"a text message", message(std::nullopt, 17), SendFailureShowText{"rate_limited"}},
        {"a file with its hash, quoting", message(media(QStringLiteral("h1")), 17),
         SendFailureHttpFallback{.clientMid = kClientMid, .content = "h1", .quoteMid = 17, .fileHash = "h1"}},
        {"a voice message keeps its length, no quote is -1", message(voice),
         SendFailureHttpFallback{
             .clientMid = kClientMid, .content = "h-voice", .quoteMid = -1, .fileHash = "h-voice", .durationMs = 3200}},
        // The local path is never sent in place of a hash.
        {"a file without a hash", message(media(std::nullopt)), SendFailureMarkFailed{kClientMid, "send.upload"}},
        {"a file with an empty hash", message(media(QString())), SendFailureMarkFailed{kClientMid, "send.upload"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sendFailureAction(failure, c.cached), c.action);
    }
}

TEST_F(SendFailureTest, TheCachedMessageIsFoundByItsClientId)
{
    // This message has no client id set, so the search has to pass over it to reach the second
    // one.
    ChatMessageData other;
    other.id = QStringLiteral("id:5");
    other.mid = 5;
    const ChatMessageList room = {ChatMessage(other), message(media(QStringLiteral("h1")))};
    EXPECT_EQ(messageWithClientMid(room, kClientMid)->id(), QStringLiteral("local-1"));
    // "c1" is only the beginning of the cached id, which must not be enough for a match.
    EXPECT_EQ(messageWithClientMid(room, QStringLiteral("c1")), std::nullopt);
    EXPECT_EQ(messageWithClientMid({}, kClientMid), std::nullopt);
}

TEST_F(SendFailureTest, EachCodeHasItsTextInEachLanguage)
{
    struct Row {
        const char *code;
        const char *en;
        const char *zh;
        const char *och;
    };
    // The code has to match in full and in case: "BANNED" gets the general text although "banned"
    // has its own. An empty code gets the general text too.
    const Row rows[] = {
        {"banned", "You have been banned and cannot send messages", "你已被封禁，无法发送消息",
         "你已被封禁，無法發送訊息"},
        {"rate_limited", "You are sending messages too fast", "发送消息过快，请稍后再试", "發送訊息過快，請稍後再試"},
        {"not_friends", "You are not friends with this user", "你与该用户不是好友", "你與該用戶不是好友"},
        {"not_group_member", "You are not a member of this group", "你不是该群成员", "你不是該羣成員"},
        {"message_too_long", "Message is too long", "消息过长", "訊息過長"},
        // Compared exactly; anything else is the general text.
        {"send.network", "Send failed", "发送失败", "發送未成"},
        {"BANNED", "Send failed", "发送失败", "發送未成"},
        {"", "Send failed", "发送失败", "發送未成"},
        {"sendFailed", "Send failed", "发送失败", "發送未成"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        const QString code = QString::fromUtf8(row.code);
        // The active language is global state that sendFailureText reads when called, so it is
        // switched before each comparison and the same code is asked for three times.
        L10n::instance().setActive(&AppLocalizationsEn::instance());
        EXPECT_EQ(sendFailureText(code), QString::fromUtf8(row.en));
        L10n::instance().setActive(&AppLocalizationsZh::instance());
        EXPECT_EQ(sendFailureText(code), QString::fromUtf8(row.zh));
        L10n::instance().setActive(&AppLocalizationsOch::instance());
        EXPECT_EQ(sendFailureText(code), QString::fromUtf8(row.och));
    }
}

} // namespace
