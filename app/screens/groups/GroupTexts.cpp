// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupTexts.h"

#include "services/l10n/L10n.h"

namespace pm::groups {

namespace {

// Each row holds a key, then the English, Simplified Chinese and Traditional Chinese texts. The
// columns are told apart by position alone, so swapping two compiles and shows the wrong language.
// These rows are handed to each lookup together with the page's own table, so a text needed on
// several pages can live here once.
const LocalizedText kShared[] = {
    {"operationFailed", "Operation failed, please retry", "操作失败，请重试", "操作未成，請重試"},
    {"retry", "Retry", "重试", "重試"},
    {"failedToLoad", "Failed to load", "加载失败", "載入失敗"},
    {"cancel", "Cancel", "取消", "取消"},
    {"back", "Back", "返回", "返"},
    {"close", "Close", "关闭", "關"},
};

// Words in angle brackets, such as <name> and <uid>, are places for values. The lookups below take
// no values, so the caller has to replace them, and each translation must keep the marker spelled
// exactly alike. " (me)" carries its own leading space, so it can follow a name directly: "ann"
// becomes "ann (me)".
const LocalizedText kManagement[] = {
    {"groupSettings", "Group Settings", "群组设置", "羣組設定"},
    {"groupFeatures", "Group Features", "群功能", "羣功能"},
    {"introduction", "Group Introduction", "群聊介绍", "羣聊介紹"},
    {"introductionHint", "Shown on the group profile page", "显示在群资料页面", "顯示於羣資料頁"},
    {"joinHint", "Join Hint", "入群提示", "入羣提示"},
    {"joinHintHint", "Shown at the top of the chat after members join", "成员入群后显示在聊天顶部",
     "成員入羣後顯示於聊天頂部"},
    {"allowDirectJoin", "Allow direct join", "允许直接加入", "允許直接加入"},
    {"allowDirectJoinHint", "Non-members can request to join", "非群成员可以自行申请加入", "非羣成員可以自行申請加入"},
    {"requireReview", "Require review", "需要审核", "需要審核"},
    {"requireReviewHint", "Join requests require owner approval", "加入或邀请需群主审核", "加入或邀請需羣主審核"},
    {"essence", "Essence Messages", "精华消息", "精華訊息"},
    {"essenceHint", "Allow admins to mark essence messages", "允许管理员标记精华消息", "允許管理員標記精華訊息"},
    {"publicMessages", "Public Message Preview", "公开消息预览", "公開訊息預覽"},
    {"publicMessagesHint", "Allow non-members to read group messages", "允许非群成员只读查看群消息",
     "允許非羣員唯讀覽羣訊息"},
    {"members", "Members", "成员", "成員"},
    {"inviteMember", "Invite Member", "邀请成员", "邀請成員"},
    {"joinRequests", "Join Requests", "入群申请", "入羣申請"},
    {"owner", "Owner", "群主", "羣主"},
    {"admin", "Admin", "管理员", "管員"},
    {"me", " (me)", " （我）", " （我）"},
    {"setAdmin", "Set as Admin", "设为管理员", "設為管理員"},
    {"removeAdmin", "Remove Admin", "取消管理员", "取消管理員"},
    {"transferOwnership", "Transfer Ownership", "转让群主", "轉讓羣主"},
    {"removeFromGroup", "Remove from Group", "移出群组", "移出羣組"},
    {"invitedBy", "Invited by <name>", "由 <name> 邀请", "由 <name> 邀請"},
    {"directJoinRequest", "Direct join request", "直接申请加入", "直接申請加入"},
    {"dissolveGroup", "Dissolve Group", "解散群聊", "解散羣聊"},
    {"dissolveWarning", "This permanently dissolves the group and removes all members. This cannot be undone.",
     "这将永久解散群聊并移除所有成员，且无法撤销。", "此將永解羣聊並逐諸成員，不可復也。"},
    {"leaveGroup", "Leave Group", "退出群组", "退出羣組"},
    {"ownerCannotLeave", "Transfer ownership before leaving the group", "群主需要先转让群主后才能退出",
     "羣主需先轉讓羣主後方可退出"},
    {"save", "Save", "保存", "存"},
    {"inviteHint", "Enter username or UID of friend", "输入好友的用户名或 UID", "輸入好友的用戶名或 UID"},
    {"invitationMessage", "Invitation Message", "邀请留言", "邀請留言"},
    {"invitationMessageHint", "Optional: note for reviewers", "选填：给审核人的说明", "選填：致審核者之說明"},
    {"confirm", "Confirm", "确认", "確認"},
    {"selectNewOwner", "Select New Owner", "选择新群主", "選擇新羣主"},
    {"uidLine", "UID <uid>", "UID <uid>", "UID <uid>"},
    {"transferQuestion", "After transfer, you will lose owner permissions. Continue?",
     "转让后你将失去群主权限，确定继续吗？", "轉讓後你將失去羣主權限，確要繼續嗎？"},
    {"confirmTransfer", "Confirm Transfer", "确认转让", "確認轉讓"},
    {"leaveQuestion", "Are you sure you want to leave this group?", "确定要退出该群组吗？", "確要退出該羣組嗎？"},
    {"dissolve", "Dissolve", "解散", "解散"},
    {"joinHintUpdated", "Join hint updated", "入群提示已更新", "入羣提示已更新"},
    {"introductionUpdated", "Group introduction updated", "群聊介绍已更新", "羣聊介紹已更新"},
    {"userNotFound", "User not found", "未找到该用户", "未找到該用戶"},
    {"invitationFailed", "Invitation failed. Make sure the user exists and is your friend",
     "邀请失败，请确认对方存在且已是你的好友", "邀請未成，請確認對方存在且已是您的好友"},
    {"invitationPending", "Invitation sent, pending review", "已发送邀请，等待审核", "已發送邀請，等待審核"},
    {"invited", "Invited to group", "已邀请加入群组", "已邀請加入羣組"},
    {"groupDissolved", "Group dissolved", "群聊已解散", "羣聊已解"},
    {"dissolveFailed", "Failed to dissolve group", "解散群聊失败", "解散羣聊未成"},
    {"avatarNotAllowed", "Only owner or admin can change group avatar", "只有群主或管理员可以修改群头像",
     "僅羣主或管員可修改羣頭像"},
    {"cannotReadFile", "Cannot read file", "无法读取文件", "無法讀取檔案"},
    {"avatarUpdated", "Group avatar updated", "群头像已更新", "羣頭像已更新"},
    {"uploadFailed", "Upload failed, check file size", "上传失败，请检查文件大小", "上傳未成，請檢查檔案大小"},
    {"changeAvatar", "Change group avatar", "修改群头像", "改羣頭像"},
    {"memberMenu", "Member actions", "成员操作", "成員操作"},
    {"approve", "Approve", "通过", "准"},
    {"reject", "Reject", "拒绝", "拒"},
};

// Some keys also occur in kManagement, and each page reads its own table: "introduction" is
// "Introduction" here but "Group Introduction" there. A change of wording in one table does not
// reach the other. With 2 and 20 put in for <min> and <max>, nameLength reads "Group name must be
// 2 to 20 characters".
const LocalizedText kCreate[] = {
    {"title", "Create Group", "创建群组", "創建羣組"},
    {"groupName", "Group Name", "群组名称", "羣組名稱"},
    {"introduction", "Introduction", "群组简介", "羣組簡介"},
    {"joinHint", "Join Hint", "入群提示", "入羣提示"},
    {"allowDirectJoin", "Allow direct join", "允许直接加入", "允許直接加入"},
    {"allowDirectJoinHint", "Non-members can request to join", "非群成员可以自行申请加入", "非羣成員可以自行申請加入"},
    {"requireReview", "Require review", "需要审核", "需要審核"},
    {"requireReviewHint", "Join requests require owner approval", "加入或邀请需群主审核", "加入或邀請需羣主審核"},
    {"nameEmpty", "Group name cannot be empty", "群组名称不能为空", "羣組名稱不可為空"},
    {"nameLength", "Group name must be <min> to <max> characters", "群组名称长度需在 <min> 到 <max> 个字符之间",
     "羣組名稱長度需在 <min> 至 <max> 字元之間"},
    {"creationFailed", "Creation failed, check group count limit", "创建失败，请检查群组数量限制",
     "創建未成，請檢查羣組數量限制"},
};

// "back" is in kShared too, with the same wording in all languages; change both rows together, or
// the profile page may differ from the others. "joined" and "pending" are separate texts because a
// join can end in membership or in a request that still waits for approval.
const LocalizedText kProfile[] = {
    {"notFound", "Group not found", "群聊未找到", "群不存"},
    {"invalidGroup", "This link does not name a group.", "此链接没有指向任何群聊。", "此鏈無所指之群。"},
    {"back", "Back", "返回", "返"},
    {"sendMessage", "Send Message", "发送消息", "發送消息"},
    {"joinGroup", "Join Group", "加入群聊", "入群"},
    {"inviteOnly", "Invite only", "仅限邀请", "僅限邀"},
    {"pending", "Application submitted, pending admin approval", "已提交入群申请，等待管理员审核",
     "申請已投，候群管審核"},
    {"introduction", "Group Introduction", "群聊介绍", "群聊之介"},
    {"joinHint", "Join Hint", "入群提示", "入群之示"},
    {"groupId", "Group ID", "群聊 ID", "群聊之號"},
    {"members", "Members", "成员", "成員"},
    {"approvalRequired", "Admin approval required", "需要群管理员通过申请", "須群管審核乃入"},
    {"noApprovalRequired", "No admin approval required", "无需群管理员通过申请", "毋須群管審核即入"},
    {"owner", "Owner", "群主", "羣主"},
    {"admin", "Admin", "管理员", "管員"},
    {"preview", "Message preview", "消息预览", "訊息預覽"},
    {"previewNote", "Only public messages are shown. Join the group to chat.", "仅展示公开消息，加入群聊后可参与聊天。",
     "僅示公開訊息，入群乃可與談。"},
    {"loadEarlier", "Load earlier messages", "加载更早的消息", "載更早之訊息"},
    {"noPreview", "No messages to preview yet", "暂无可预览的消息", "暫無可覽之訊息"},
    {"recalled", "Message recalled", "消息已撤回", "消息已撤回"},
    {"joinMessage", "Join Request Message", "入群申请留言", "入群申請留言"},
    {"joinMessageHint", "Optional: tell admins why you want to join", "选填：向管理员说明你为什么想加入",
     "選填：向群管說明欲入之由"},
    {"confirm", "Confirm", "确认", "確認"},
    {"notLoggedIn", "Not logged in", "未登录", "未登錄"},
    {"joinFailed", "Failed to join the group", "加入群聊失败", "入群未成"},
    {"joined", "Joined the group", "已加入群聊", "已入群矣"},
    {"copied", "Group ID copied", "群聊 ID 已复制", "群聊之號已錄"},
    {"copyFailed", "Copy failed. Clipboard needs HTTPS or localhost.", "复制失败，剪贴板需要 HTTPS 或 localhost。",
     "複製未成，剪貼板需 HTTPS 或本地也。"},
    {"copyGroupId", "Copy", "复制", "錄"},
};

// "open", "approval" and "inviteOnly" are the strings group_search::badgeKey() returns, and
// GroupSearchState::rebuild() looks them up here. Renaming one on a single side breaks the badge
// without a compile error, as keys are plain strings.
const LocalizedText kSearch[] = {
    {"title", "Search Groups", "搜索群聊", "尋群"},
    {"hint", "Search Group", "搜索群聊", "尋群"},
    {"start", "Start searching for groups", "请开始搜索群聊", "請始尋群"},
    {"noResults", "No groups found", "未找到群聊", "未尋得群"},
    {"open", "Open to join", "可直接加入", "可直接入"},
    {"approval", "Approval required", "需审核", "須審"},
    {"inviteOnly", "Invite only", "仅邀请", "僅邀"},
};

// The zero is part of the text, so this row fits only an empty list; a real count would need a row
// with a marker for the number.
const LocalizedText kEssence[] = {
    {"empty", "0 essences", "0 条精华消息", "0 條精華訊息"},
};

// Taking the array by reference lets the compiler deduce N, so rows can be added to a table
// without keeping a count anywhere. The span does not copy: it is valid here because the tables
// have static storage and live as long as the program, while a span over a local array would
// dangle after the return.
template <size_t N>
std::span<const LocalizedText> rows(const LocalizedText (&table)[N])
{
    return std::span<const LocalizedText>(table, N);
}

} // namespace

// Gives only the page's own rows; text() and texts() add the shared ones. A new page needs a value
// in Page, a table above and a case here.
std::span<const LocalizedText> pageTexts(Page page)
{
    // There is no default case, so compilers that warn about unhandled enum values can point out a
    // page that was added without its table.
    switch (page) {
    case Page::Management: return rows(kManagement);
    case Page::Create: return rows(kCreate);
    case Page::Profile: return rows(kProfile);
    case Page::Search: return rows(kSearch);
    case Page::Essence: return rows(kEssence);
    }
    // Reached only for a value that matches no case. The empty span is harmless to the callers
    // below, which then have just the shared rows to look in.
    return {};
}

// The language is read at the time of the call and the result is a plain string that does not
// follow later changes. Whoever stores it has to fetch it again when the language changes, as
// GroupSearchState does by rebuilding its rows.
QString text(Page page, const QString &key)
{
    // The page's table is listed before the shared one. For Page::Search, "title" comes from
    // kSearch, while "retry" has no row there and is found in kShared.
    return lookupText({pageTexts(page), rows(kShared)}, key, L10n::instance().language());
}

// Hands QML all the texts of a page in one map, built from the same two tables as text(); keep the
// two lists alike, or a key could work in C++ and be absent in the view. The map is a snapshot for
// the current language, so the states pair it with a textsChanged signal that makes bindings read
// it anew.
QVariantMap texts(Page page) { return L10n::instance().texts({pageTexts(page), rows(kShared)}); }

} // namespace pm::groups
