// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerKeyTexts.h"

namespace pm {

namespace {
// Maps the text ids of the server-key prompts to their wording in English, Simplified Chinese and
// Traditional Chinese, in that column order. The rows are constant data, reached from outside
// through serverKeyTexts().
const LocalizedText kTexts[] = {
    {"firstConnectTitle", "This appears to be your first connection to this server. Save the RSA encryption key?",
     "这似乎是你初次连接到该服务器，是否保存 RSA 加密密钥？", "此似為初次連接此伺服器，是否保存 RSA 加密密鑰？"},
    {"keySha", "Key SHA", "密钥 SHA", "密鑰 SHA"},
    {"firstConnectNote",
     "Once saved, the client verifies the server key on every connection to protect against man-in-the-middle attacks.",
     "保存后，客户端将在每次连接时校验服务器密钥是否一致，防止中间人攻击。",
     "保存後，客戶端將於每次連接時校驗伺服器密鑰是否一致，以防中間人攻擊。"},
    {"disconnect", "Disconnect from Server", "断开服务器连接", "斷開伺服器連接"},
    {"dontSave", "Don't Save", "不保存", "不保存"},
    {"saveKey", "Save Key", "保存密钥", "保存密鑰"},
    {"keyChangedTitle", "Warning: Server RSA Encryption Key Changed", "警告：服务器 RSA 加密密钥变更",
     "警告：伺服器 RSA 加密密鑰已變更"},
    {"newKeySha", "New RSA key SHA", "新的 RSA 密钥的 SHA", "新 RSA 密鑰之 SHA"},
    {"oldKeySha", "Old RSA key SHA", "旧的 RSA 密钥的 SHA", "舊 RSA 密鑰之 SHA"},
    {"keyChangedNote",
     "Note: A MitM attacker could tamper with the RSA key to intercept communications between you and the server. "
     "Please confirm the key change with the server administrator!",
     "请注意：MitM 攻击者可能通过篡改 RSA 密钥获取您与服务器间的通信，请向服务器管理员确认密钥变更！",
     "請注意：MitM 攻擊者可能藉篡改 RSA 密鑰以竊取您與伺服器間之通信，請向伺服器管理員確認密鑰變更！"},
    {"replaceKey", "Replace with New Key", "使用新密钥替换旧的", "以新密鑰替換舊者"},
};
} // namespace

// The span views kTexts without copying and takes its length from the array, so a new row reaches
// callers with no count to update. It stays valid after the call because the array has static
// storage.
std::span<const LocalizedText> serverKeyTexts() { return kTexts; }

} // namespace pm
