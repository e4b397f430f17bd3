// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumTexts.h"

namespace pm::forum {

namespace {

// Holds the wordings of the shared forum views in one constant table and hands it out as a view. A
// row starts with the key, followed by the English, Simplified Chinese and literary Chinese
// wording, in that order. The "comments" row carries %1 in each wording, a place for a value, so a
// translation has to keep it.
const LocalizedText kTexts[] = {
    {"editForum", "Edit Forum", "编辑论坛", "纂論壇"},
    {"pinPost", "Pin Post", "置顶帖子", "置頂"},
    {"deleteForum", "Delete Forum", "删除论坛", "刪論壇"},
    {"leaveForum", "Leave Forum", "退出论坛", "出論壇"},
    {"leaveMessage", "Are you sure you want to leave this forum? You will lose access to forum content.",
     "确定要退出此论坛吗？退出后将无法访问论坛内容。", "確欲退出此論壇乎？出後將不得覽論壇之內容。"},
    {"deleteMessage", "Are you sure to delete this forum? This will also delete all the posts under this forum.",
     "确定要删除此论坛吗？这将同时删除该论坛下的所有帖子。", "確欲刪除此論壇乎？此將並刪其下所有帖子。"},
    {"cancel", "Cancel", "取消", "罷"},
    {"forumDeleted", "Forum deleted successfully", "论坛已删除", "論壇已毀"},
    {"deleteFailed", "Failed to delete forum", "删除论坛失败", "毀論壇未成"},
    {"more", "More", "更多", "更多"},
    {"uidPrefix", "UID:", "UID:", "UID:"},
    {"contentTruncated", "Content truncated", "内容已截断", "內容已截斷"},
    {"comments", "%1 comments", "%1 条评论", "%1 條評論"},
    {"copyText", "Copy text", "复制内容", "複製內容"},
    {"report", "Report", "举报", "糾舉"},
    {"deletePost", "Delete Post", "删除帖子", "刪帖子"},
    {"copied", "Copied", "已复制", "已複製"},
    {"copyFailed", "Copy failed. Clipboard needs HTTPS or localhost.", "复制失败，剪贴板需要 HTTPS 或 localhost。",
     "複製未成，剪貼板需 HTTPS 或本地也。"},
    {"notifications", "Notifications", "通知", "通知"},
    {"noNotifications", "No notifications", "暂无通知", "暫無通知"},
    {"close", "Close", "关闭", "閉"},
};

} // namespace

// The span copies nothing: it stays valid because the table has static storage, and its length
// follows the array when rows are added.
std::span<const LocalizedText> viewTexts() { return kTexts; }

} // namespace pm::forum
