// SPDX-License-Identifier: GPL-3.0-or-later
#include "SocialSupport.h"

#include "screens/chat/home/ChatListFormat.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/PresenceService.h"

namespace pm::social {

namespace {

// Gives the friend and profile views their localized texts, a snapshot of the signed-in account,
// and the strings and model rows derived from a contact's room key. Texts come from this one table
// by key, in the language L10n holds at the moment of the call, so a view has to ask again after a
// language change. A network caller takes signedInAccount() before it suspends and hands the same
// snapshot to stillSignedIn() before it applies the answer. FriendRows builds its route through
// profileRoute(), while its subtitle is filled in beforehand by whoever creates the row.
const LocalizedText kTexts[] = {
    // The friend requests page.
    {"requestsTitle", "Friend Requests", "好友申请", "好友申請"},
    {"retry", "Retry", "重试", "重試"},
    {"loadFailed", "Failed to load", "加载失败", "載入失敗"},
    {"noRequests", "No pending friend requests", "暂无好友申请", "暫無好友申請"},
    {"accept", "Accept", "接受", "接受"},
    {"reject", "Reject", "拒绝", "拒絕"},
    {"operationFailed", "Operation failed, please retry", "操作失败，请重试", "操作未成，請重試"},
    // The user profile.
    {"userNotFound", "User not found", "用户不存在", "戶不存"},
    {"invalidUser", "This link does not name a user.", "此链接没有指向任何用户。", "此鏈無所指之戶。"},
    {"back", "Back", "返回", "返"},
    {"addFriend", "Add Friend", "添加好友", "結好友"},
    {"sayHello", "Say hello...", "打个招呼...", "致以問候..."},
    {"cancel", "Cancel", "取消", "取消"},
    {"sendMessage", "Send Message", "发送消息", "發送消息"},
    {"personalSign", "Personal Sign", "个性签名", "個性簽名"},
    {"introduction", "Introduction", "自我介绍", "自我之介"},
    {"userId", "User ID", "用户ID", "用戶ID"},
    {"email", "Email", "邮箱", "郵箱"},
    {"joined", "Joined", "加入时间", "入時"},
    {"block", "Block", "拉黑", "拉黑"},
    {"unblock", "Unblock", "解除拉黑", "解除拉黑"},
    {"blockQuestion", "Blocking removes the friendship and prevents this user from sending you friend requests. Block?",
     "拉黑后将解除好友关系，且对方无法再向你发送好友申请。确定拉黑？", "拉黑後將解好友之誼，對方亦不得復申。確乎？"},
    {"unblocked", "Unblocked", "已解除拉黑", "已解拉黑"},
    {"userIdCopied", "User ID copied", "用户ID已复制", "用戶 ID 已複"},
    {"emailCopied", "Email copied", "邮箱已复制", "郵箱已複"},
    {"requestSent", "Friend request sent to <name>", "已向 <name> 发送好友请求", "已向 <name> 送結友請求"},
    {"blockedByPeer", "This user has blocked you, so you cannot send a friend request",
     "对方已把你拉黑，无法发送好友申请", "彼已拉黑爾，不得申"},
    {"share", "Share <username>", "Share <username>", "Share <username>"},
    {"notLoggedIn", "Not logged in", "未登录", "未登錄"},
    {"requestFailed", "Failed to send friend request", "发送好友请求失败", "送結友請求未成"},
    {"youBlocked", "You blocked this user — unblock first", "你已拉黑对方，先解除拉黑再申请", "爾已拉黑彼，宜先解之"},
    {"copyFailed", "Copy failed. Clipboard needs HTTPS or localhost.", "复制失败，剪贴板需要 HTTPS 或 localhost。",
     "複製未成，剪貼板需 HTTPS 或本地也。"},
    {"close", "Close", "关闭", "關閉"},
    {"more", "More", "更多", "更多"},
    // The friends section of the account tab and its sheets.
    {"friends", "Friends", "好友", "好友"},
    {"online", "<n> online", "<n> 人在线", "<n> 人在線"},
    {"noFriends", "No friends yet", "还没有好友", "尚無好友"},
    {"onlineState", "Online", "在线", "在線"},
    {"offlineState", "Offline", "离线", "離線"},
    {"blocked", "Blocked", "已拉黑", "已拉黑"},
    {"blockedCount", "<n> blocked", "<n> 人", "<n> 人"},
    {"nobodyBlocked", "Nobody is blocked", "没有拉黑任何人", "未拉黑任何人"},
    // The contacts tab.
    {"noContacts", "No contacts yet", "还没有联系人", "尚無聯絡"},
};

} // namespace

QString text(const QString &key) { return lookupText(kTexts, key, L10n::instance().language()); }
QVariantMap texts() { return L10n::instance().texts(kTexts); }

// The placeholder is replaced after the lookup, so a translation may put it anywhere in the
// sentence. With English active, "blockedCount", "<n>" and "3" give "3 blocked". A text without
// the placeholder comes back unchanged.
QString textWith(const QString &key, const QString &placeholder, const QString &value)
{
    return text(key).replace(placeholder, value);
}

std::optional<Account> signedInAccount()
{
    // The values are read in one go with no suspension between them, so uid, password and
    // generation describe the same session.
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> password = auth.password();
    const std::optional<SessionContext> context = auth.sessionContext();
    // A partly restored session counts as signed out: callers may use the uid, password and base
    // URL without checking them again.
    if (!uid || !password || !context)
        return std::nullopt;
    return Account{*uid, *password, context->baseUrl, auth.generation()};
}

bool stillSignedIn(const Account &account)
{
    const AuthState &auth = AuthState::instance();
    // The uid alone is not enough, because the same user may have logged out and in again; the
    // generation tells the two sessions apart. With nobody signed in, auth.uid() is empty and
    // never equals the stored uid.
    return auth.generation() == account.generation && auth.uid() == account.uid;
}

qint64 friendUid(const QString &roomKey)
{
    // One capital "U" at most is dropped: "U42" and "42" both give 42, while "UU42" leaves "U42",
    // which is no number and ends as -1.
    const QString rest = roomKey.startsWith(u'U') ? roomKey.mid(1) : roomKey;
    return wholeDecimal(rest).value_or(-1);
}

QString presenceSubtitle(const ContactEntry &contact)
{
    const PresenceService &presence = PresenceService::instance();
    const std::optional<qint64> uid = directPeerUid(contact.roomKey);
    // Without a presence entry the state is unknown, and the subtitle must not claim "Offline" for
    // it; the room key is shown instead.
    if (uid && presence.hasEntry(*uid))
        return text(presence.isOnline(*uid) ? QStringLiteral("onlineState") : QStringLiteral("offlineState"));
    // The key keeps its prefix here, so "U42" shows as "@U42".
    return u'@' + contact.roomKey;
}

QString profileRoute(const QString &roomKey)
{
    // The key is not checked to be a number: "U42" gives "/user/42", but "abc" gives "/user/abc",
    // an id the profile page reports as an invalid user.
    return QStringLiteral("/user/") + (roomKey.startsWith(u'U') ? roomKey.mid(1) : roomKey);
}

// Each role pairs a name for QML with a function that reads the value from the row. The function
// after the role list names the room key as the row's identity, so two rows for one contact would
// share a key. FriendRow's equality also covers the subtitle, so a presence change alone makes a
// row differ from its predecessor.
FriendRows::FriendRows(QObject *parent)
    : RecordListModel(
        {
            {KeyRole, "key", [](const FriendRow &r) { return QVariant(r.contact.roomKey); }},
            {NameRole, "name", [](const FriendRow &r) { return QVariant(r.contact.name); }},
            {AvatarRole, "avatarUrl",
             [](const FriendRow &r) { return r.contact.avatarUrl ? QVariant(*r.contact.avatarUrl) : QVariant(); }},
            {UidRole, "uid",
             [](const FriendRow &r) {
                 const std::optional<qint64> uid = directPeerUid(r.contact.roomKey);
                 // An invalid QVariant reaches QML as undefined, which keeps "no uid" apart from a
                 // real number; the avatar role does the same.
                 return uid ? QVariant(*uid) : QVariant();
             }},
            {RouteRole, "route", [](const FriendRow &r) { return QVariant(profileRoute(r.contact.roomKey)); }},
            {SubtitleRole, "subtitle", [](const FriendRow &r) { return QVariant(r.subtitle); }},
        },
        [](const FriendRow &r) { return r.contact.roomKey; }, parent)
{}

} // namespace pm::social
