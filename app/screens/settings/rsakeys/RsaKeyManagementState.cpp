// SPDX-License-Identifier: GPL-3.0-or-later
#include "RsaKeyManagementState.h"

#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/api/session/RsaKeyStore.h"
#include "services/api/session/RsaKeyTrust.h"
#include "services/api/session/RsaKeyTrustService.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "views/common/SmallViewSupport.h"

#include <QPointer>

namespace pm {

namespace {

// Backs the RSA key page: it shows the key saved for the current server, fetches the live one to
// view or save, and copies or deletes saved keys. load() brings the store's keys and the server's
// authority into m_saved, m_authority and the row model; saving and deleting write only to
// RsaKeyStore, whose changed signal leads back to load(). The asynchronous steps are coroutines
// that can outlast the page, so they hold a QPointer and test it after a wait before touching
// members. Viewing and saving share fetchLiveKey(), which marks the page busy and reports a failed
// fetch itself.
const LocalizedText kTexts[] = {
    {"title", "RSA Key Management", "RSA 密钥管理", "RSA 密鑰管理"},
    {"description",
     "Manage saved server RSA public keys and key SHAs. Saving the server key on first connection is recommended; "
     "the client verifies the key on every connection to protect against man-in-the-middle attacks.",
     "管理已保存的服务器 RSA 公钥与密钥 SHA。首次连接时建议保存服务器密钥，之后每次连接都会校验密钥是否一致，防止中间人攻击。",
     "管理已存之伺服器 RSA 公鑰與密鑰 SHA。初次連接時建議保存伺服器密鑰，後皆會查密鑰是否一致，以防中間人攻擊。"},
    {"currentServer", "Current Server", "当前服务器", "當前伺服器"},
    {"unknownServer", "Unknown server", "未知服务器", "未知伺服器"},
    {"savedKeySha", "Saved key SHA", "已保存密钥 SHA", "已保存密鑰 SHA"},
    {"viewCurrent", "View Current Key SHA", "查看当前密钥 SHA", "查閱當前密鑰 SHA"},
    {"saveCurrent", "Save Current Key", "保存当前密钥", "存當前密鑰"},
    {"savedKeys", "Saved Keys", "已保存的密钥", "已存密鑰"},
    {"noKeys", "No RSA keys saved yet", "尚未保存任何 RSA 密钥", "尚未保存任何 RSA 密鑰"},
    {"viewPublic", "View Public Key", "查看公钥", "查閱公鑰"},
    {"copySha", "Copy SHA", "复制 SHA", "複製 SHA"},
    {"deleteKey", "Delete Key", "删除密钥", "刪除密鑰"},
    {"deleteBefore", "Delete the saved RSA key for server ", "确定要删除服务器 ", "確要刪除伺服器 "},
    {"deleteAfter", "? The key will no longer be verified after deletion.",
     " 的已保存 RSA 密钥吗？删除后将不再校验该服务器的密钥。",
     " 之已保存 RSA 密鑰乎？刪除後將不再校驗該伺服器之密鑰。"},
    {"cancel", "Cancel", "取消", "罷"},
    {"keySha", "Key SHA", "密钥 SHA", "密鑰 SHA"},
    {"publicKey", "Public Key", "公钥", "公鑰"},
    {"copyPublic", "Copy Public Key", "复制公钥", "複製公鑰"},
    {"copied", "Copied", "已复制", "已複製"},
    {"copyFailed", "Copy failed. Clipboard needs HTTPS or localhost.", "复制失败，剪贴板需要 HTTPS 或 localhost。",
     "複製未成，剪貼板需 HTTPS 或本地也。"},
    {"fetchFailed", "Failed to fetch the server RSA key. Check your network connection.",
     "获取服务器 RSA 密钥失败，请检查网络连接", "取伺服器 RSA 密鑰未成，請查網路連接"},
    {"saved", "Current server key saved. SHA: ", "已保存当前服务器密钥。SHA: ", "已存當前伺服器密鑰。SHA: "},
    {"close", "Close", "关闭", "閉"},
    {"back", "Back", "返回", "返"},
    // A different live key never replaces the saved one without this question.
    {"replaceTitle", "Replace Saved Key", "替换已保存的密钥", "替已存之密鑰"},
    {"replaceMessage",
     "The server now presents a different key than the one saved for %1. Replace it only if you know the "
     "server's key was changed.\n\nSaved key SHA: %2\nServer key SHA: %3",
     "服务器当前提供的密钥与为 %1 保存的密钥不同。仅在确认服务器密钥已更换时才替换。\n\n已保存密钥 SHA：%2\n服务器密钥 SHA：%3",
     "伺服器今之密鑰與為 %1 所存者異。唯確知伺服器密鑰已更，方可替之。\n\n已存密鑰 SHA：%2\n伺服器密鑰 SHA：%3"},
    {"replaceAction", "Replace Key", "替换密钥", "替密鑰"},
};

// Reads the language at each call, so a message has the language in force when it is built, not
// the one from when the page opened.
QString text(const char *key) { return lookupText(kTexts, QLatin1String(key), L10n::instance().language()); }

} // namespace

QList<SavedRsaKey> savedRsaKeyRows(const QMap<QString, QString> &saved)
{
    QList<SavedRsaKey> rows;
    rows.reserve(saved.size());
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        // The fingerprint is taken from the normalised text, so a row's PEM and SHA describe the
        // same string.
        const QString pem = normalizePem(it.value());
        rows.append({it.key(), pem, keyFingerprint(pem)});
    }
    // QMap's order is QString's operator<: ascending code units, as the list shows them.
    return rows;
}

// The accessor after the roles gives the authority, which is unique per row because
// savedRsaKeyRows() builds the rows from map keys.
SavedRsaKeyModel::SavedRsaKeyModel(QObject *parent)
    : RecordListModel(
        {{AuthorityRole, "authority", [](const SavedRsaKey &k) { return QVariant(k.authority); }},
         {PemRole, "pem", [](const SavedRsaKey &k) { return QVariant(k.pem); }},
         {FingerprintRole, "fingerprint", [](const SavedRsaKey &k) { return QVariant(k.fingerprint); }}},
        [](const SavedRsaKey &k) { return k.authority; }, parent)
{}

RsaKeyManagementState::RsaKeyManagementState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &RsaKeyManagementState::textsChanged);
    // Every save or removal, on this page or anywhere else, shows here.
    connect(&RsaKeyStore::instance(), &RsaKeyStore::changed, this, &RsaKeyManagementState::reload);
    // Called after the store is connected, so a change during this first load starts a newer one
    // instead of being missed. The task is dropped on purpose: QCoro runs it at once and it goes
    // on by itself.
    load();
}

QVariantMap RsaKeyManagementState::texts() const { return L10n::instance().texts(kTexts); }

// Works on the copies of the last load, not on the store. The SHA is computed at each read and is
// empty when the authority is unknown or has no saved key.
QString RsaKeyManagementState::currentSavedFingerprint() const
{
    if (!m_authority)
        return {};
    const auto it = m_saved.constFind(*m_authority);
    return it == m_saved.cend() ? QString() : keyFingerprint(*it);
}

// Does not raise m_loading again, so a reload keeps the old rows on show until the new ones are
// ready.
QCoro::Task<void> RsaKeyManagementState::load()
{
    QPointer self(this);
    // Each call takes a new number. If load 1 is waiting when a store change starts load 2, the
    // counter stands at 2; load 1 resumes with 1, sees the difference and leaves without writing
    // its older copy.
    const quint64 generation = ++m_loadGeneration;
    RsaKeyStore::instance().ensureLoaded();
    const QMap<QString, QString> saved = RsaKeyStore::instance().savedKeys();
    std::optional<QString> authority;
    try {
        // A failure here leaves only the authority unset; the saved keys are still listed below.
        authority = authorityOf(co_await PmApiClient::instance().baseUrl());
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("RsaKeyManagementScreen failed to resolve authority"),
                            QString::fromUtf8(e.what()));
    }
    // A later load (a store change meanwhile) holds the fresher copy.
    if (!self || generation != m_loadGeneration)
        co_return;
    // An empty authority counts as unknown, so no lookup is made under an empty key and
    // saveLiveKey() resolves the address again.
    if (authority && authority->isEmpty())
        authority.reset();
    m_saved = saved;
    m_authority = authority;
    m_loading = false;
    m_keys.setRows(savedRsaKeyRows(saved));
    emit changed();
}

// Emits only on a real change, as the changed signal also makes bindings on the page's other
// properties read again.
void RsaKeyManagementState::setBusy(bool on)
{
    if (m_busy == on)
        return;
    m_busy = on;
    emit changed();
}

// Does not look at m_busy itself; callers must refuse a second run first. The flag goes up before
// the first wait, so a second click already finds it set.
QCoro::Task<std::optional<QString>> RsaKeyManagementState::fetchLiveKey()
{
    QPointer self(this);
    setBusy(true);
    std::optional<QString> pem;
    try {
        // Both calls share one catch: whether the address or the key fails, pem stays empty and
        // the same message follows.
        const QString base = co_await PmApiClient::instance().baseUrl();
        pem = co_await RsaKeyTrustService::instance().fetchRsaPublicKeyPem(base);
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("RsaKeyManagementScreen failed to fetch the live key"),
                            QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return std::nullopt;
    // Reached after success and failure alike, so the flag cannot stay up. It covers the fetch
    // only; callers continue with it lowered.
    setBusy(false);
    // A text without a key body can be neither shown as a key nor saved.
    if (pem && normalizePem(*pem).isEmpty())
        pem.reset();
    if (!pem)
        SnackbarService::instance().show(text("fetchFailed"), SnackbarService::Info);
    co_return pem;
}

QCoro::Task<void> RsaKeyManagementState::viewCurrentKey()
{
    if (m_busy)
        co_return;
    QPointer self(this);
    const std::optional<QString> pem = co_await fetchLiveKey();
    // No message here: fetchLiveKey() has already shown one if the fetch failed.
    if (!self || !pem)
        co_return;
    const QString normal = normalizePem(*pem);
    emit keyDialogRequested(text("viewCurrent"), normal, keyFingerprint(normal));
}

// Saves the live key under the current authority. With no saved key, or one with the same SHA, it
// is written without a question; with a different SHA the user must agree first.
QCoro::Task<void> RsaKeyManagementState::saveLiveKey()
{
    if (m_busy)
        co_return;
    QPointer self(this);
    const std::optional<QString> pem = co_await fetchLiveKey();
    if (!self || !pem)
        co_return;
    // A local copy, because a reload during the waits below may change m_authority. The
    // comparison, the question and the write must all name the same server.
    std::optional<QString> authority = m_authority;
    // The page's load may have failed to resolve the authority or not have finished, so it is
    // tried once more before giving up.
    if (!authority) {
        try {
            authority = authorityOf(co_await PmApiClient::instance().baseUrl());
        } catch (const std::exception &e) {
            appLogger().warning(QStringLiteral("RsaKeyManagementScreen failed to resolve authority"),
                                QString::fromUtf8(e.what()));
        }
        if (!self)
            co_return;
        if (!authority || authority->isEmpty()) {
            SnackbarService::instance().show(text("fetchFailed"), SnackbarService::Info);
            co_return;
        }
    }
    const QString fingerprint = keyFingerprint(*pem);
    // A pinned key is what guards against a server in the middle: a different one replaces it
    // only when the user says so, seeing both SHAs.
    if (const std::optional<QString> saved = RsaKeyStore::instance().getSaved(*authority);
        saved && keyFingerprint(*saved) != fingerprint) {
        const QList<AlertAction> choices{AlertAction{text("cancel"), false, false, false},
                                         AlertAction{text("replaceAction"), true, true, true}};
        // The three-argument arg() fills all places in one pass, so a percent sign with a digit
        // inside the authority is not taken for a placeholder.
        const QString message = text("replaceMessage").arg(*authority, keyFingerprint(*saved), fingerprint);
        const QVariant answer = co_await AlertService::instance().showErrorAlert(message, text("replaceTitle"), choices,
                                                                                 false);
        // Only an answer that converts to true replaces the key; an invalid QVariant converts to
        // false and leaves the saved one as it is.
        if (!self || !answer.toBool())
            co_return;
    }
    const bool stored = co_await RsaKeyStore::instance().saveKey(*pem, *authority);
    // The success message depends on the store's answer. The page's rows are not touched here;
    // they follow from the store's changed signal.
    if (self && stored)
        SnackbarService::instance().show(text("saved") + fingerprint, SnackbarService::Info);
}

// The value is taken by copy because copyText() passes a reference and drops the task; a reference
// could dangle once the coroutine has suspended.
QCoro::Task<void> RsaKeyManagementState::copy(QString value)
{
    QPointer self(this);
    const bool ok = co_await copyTextToClipboard(value);
    if (!self)
        co_return;
    if (ok)
        SnackbarService::instance().show(text("copied"), SnackbarService::Info);
    else
        SnackbarService::instance().show(text("copyFailed"), SnackbarService::Error);
}

void RsaKeyManagementState::viewSavedKey(const QString &authority)
{
    // Looks in the copy of the last load; an authority no longer in it opens no dialog.
    const auto it = m_saved.constFind(authority);
    if (it == m_saved.cend())
        return;
    const QString pem = normalizePem(*it);
    emit keyDialogRequested(text("viewPublic"), pem, keyFingerprint(pem));
}

// Takes the authority by copy, as it is needed again after the user has answered and the caller's
// string may be gone by then.
QCoro::Task<void> RsaKeyManagementState::deleteKey(QString authority)
{
    QPointer self(this);
    const QList<AlertAction> choices{AlertAction{text("cancel"), false, false, false},
                                     AlertAction{text("deleteKey"), true, true, true}};
    const QString message = text("deleteBefore") + authority + text("deleteAfter");
    const QVariant answer = co_await AlertService::instance().showErrorAlert(message, text("deleteKey"), choices);
    if (!self || !answer.toBool())
        co_return;
    // Nothing follows this wait, so no check of the page is needed. The row goes when the store's
    // signal triggers a reload.
    co_await RsaKeyStore::instance().removeKey(authority);
}

} // namespace pm
