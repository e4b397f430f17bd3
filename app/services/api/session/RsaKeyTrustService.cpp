// SPDX-License-Identifier: GPL-3.0-or-later
#include "RsaKeyTrustService.h"

#include "AuthState.h"
#include "RsaKeyStore.h"
#include "ServerKeyDialogs.h"

#include "core/Log.h"
#include "services/api/EnvelopeCrypto.h"
#include "services/api/PmApiClient.h"
#include <QQuickItem>

#include <QPointer>

namespace pm {

// Decides which public key requests to a server may be sealed with. A fetched key is parsed,
// remembered per authority in m_checkedLive and compared with the pin in RsaKeyStore; the outcome
// then leads to a prompt, a saved pin or a refusal. ensureCheckedSealingKey serves requests and
// leaves a first contact in m_pendingFirstKey, while verifyBeforeRestore asks the user directly if
// it has a view. A pin takes precedence over a fetched key throughout.
RsaKeyCheckResult RsaKeyTrustService::check(const QString &authority, const std::optional<QString> &livePem)
{
    auto &store = RsaKeyStore::instance();
    const std::optional<QString> saved = store.getSaved(authority);
    const bool dismissed = store.isDismissed(authority).has_value();
    if (!saved)
        return RsaKeyCheckResult::firstTime(authority, dismissed, livePem);
    // Both sides are normalised, so a server that merely changes its line breaks still matches.
    // Without a live key there is nothing to compare, and the saved key stands.
    if (livePem && normalizePem(*livePem) != normalizePem(*saved))
        return RsaKeyCheckResult::changed(authority, *livePem, *saved);
    return RsaKeyCheckResult::matches(authority, *saved);
}

QCoro::Task<std::optional<QString>> RsaKeyTrustService::fetchRsaPublicKeyPem(QString base)
{
    QPointer self(this);
    try {
        auto &client = PmApiClient::instance();
        const HttpResponse response = co_await client.get(base + QStringLiteral("/get_rsa_pub"));
        if (response.status != 200)
            co_return std::nullopt;
        const QString pem = QString::fromUtf8(response.body);
        // A text that is no public key can neither seal a request nor be pinned.
        (void)parseRsaPublicKeyPem(pem);
        // Reached only when parsing did not throw, so m_checkedLive holds parsed keys alone. The
        // key is stored even if a different pin exists, which has no effect on sealing while
        // sealingKeyFor finds the pin first.
        if (self)
            m_checkedLive.insert(authorityOf(base), normalizePem(pem));
        co_return pem;
    } catch (const RsaKeyRejected &e) {
        appLogger().warning(QStringLiteral("RsaKeyTrustService: the server's key is refused"),
                            QString::fromUtf8(e.what()));
        // Lets ensureCheckedSealingKey tell a refused key from a failed request, since both return
        // nullopt here. A status other than 200 leaves the flag as it is.
        if (self)
            m_lastFetchRejected = true;
        co_return std::nullopt;
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("fetchRsaPublicKeyPem failed"), QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<SealingKey> RsaKeyTrustService::ensureCheckedSealingKey(QString baseUrl)
{
    QPointer self(this);
    const QString authority = authorityOf(baseUrl);
    // With a pin or an already fetched key no request is made; the key is just parsed again to see
    // that it can seal.
    if (const std::optional<QString> known = sealingKeyFor(authority)) {
        try {
            (void)parseRsaPublicKeyPem(*known);
            co_return SealingKey::ready;
        } catch (const std::exception &e) {
            // A bound key that cannot seal is never swapped for whatever the server hands out.
            appLogger().warning(QStringLiteral("RsaKeyTrustService: the key bound to ") + authority
                                    + QStringLiteral(" is refused"),
                                QString::fromUtf8(e.what()));
            co_return SealingKey::rejected;
        }
    }
    // Cleared before the fetch, or a refusal from an earlier call would turn a plain network
    // failure into rejected.
    m_lastFetchRejected = false;
    const std::optional<QString> live = co_await fetchRsaPublicKeyPem(baseUrl);
    if (!self)
        co_return SealingKey::unreachable;
    if (!live)
        co_return m_lastFetchRejected ? SealingKey::rejected : SealingKey::unreachable;
    RsaKeyCheckResult result = check(authority, live);
    result.log();
    // Kept for takePendingFirstKey, as this method has no view to ask with. The request may go
    // ahead meanwhile, sealed with the key just fetched.
    if (result.kind() == RsaKeyCheckKind::firstTime)
        m_pendingFirstKey = result;
    co_return sealingKeyFor(authority) ? SealingKey::ready : SealingKey::unreachable;
}

void RsaKeyTrustService::forgetCheckedKeys()
{
    // Pins in RsaKeyStore are untouched. A server without one has its key fetched anew by the next
    // ensureCheckedSealingKey.
    m_checkedLive.clear();
    m_pendingFirstKey.reset();
}

std::optional<QString> RsaKeyTrustService::sealingKeyFor(const QString &authority)
{
    // The pin comes first: after a server changes its key, requests stay sealed with the accepted
    // one until saveKey replaces it.
    if (auto saved = RsaKeyStore::instance().getSaved(authority))
        return saved;
    const auto it = m_checkedLive.constFind(authority);
    return it == m_checkedLive.constEnd() ? std::nullopt : std::optional(*it);
}

QCoro::Task<RestoreKeyVerdict> RsaKeyTrustService::verifyBeforeRestore(QPointer<QQuickItem> context)
{
    RestoreKeyVerdict verdict;
    QString failure;
    try {
        // Nothing of a session stands yet: the check is for the server selected now.
        const QString base = co_await PmApiClient::instance().baseUrl();
        // If this fails, check() yields firstTime without a key or matches, and both let the
        // restore proceed.
        const std::optional<QString> live = co_await fetchRsaPublicKeyPem(base);
        const RsaKeyCheckResult result = check(authorityOf(base), live);
        result.log();
        switch (result.kind()) {
        case RsaKeyCheckKind::firstTime: {
            // Asked before the saved credentials are sealed with this key.
            if (!result.wantsFirstConnectPrompt())
                co_return verdict;
            // Without a view a first contact is handed back in the verdict and the restore
            // proceeds, whereas a changed key below stops it.
            if (!context) {
                verdict.pendingFirstKey = result;
                co_return verdict;
            }
            const bool keep = co_await promptFirstConnect(context, result);
            if (!keep) {
                verdict.proceed = false;
                co_await AuthState::instance().logout();
            }
            co_return verdict;
        }
        case RsaKeyCheckKind::matches: co_return verdict;
        case RsaKeyCheckKind::changed: break;
        }
        if (!context) {
            verdict.proceed = false;
            co_return verdict;
        }
        const bool replace = co_await server_key_dialogs::showKeyChanged(
            context, result.liveFingerprint().value_or(QString()), result.savedFingerprint().value_or(QString()));
        if (!replace) {
            verdict.proceed = false;
            co_return verdict;
        }
        // A changed result is built with both keys, so livePem() holds a value here.
        co_await RsaKeyStore::instance().saveKey(*result.livePem(), result.authority());
        co_return verdict;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // The restore still seals only with a checked key, so going on here sends nothing unchecked.
    appLogger().warning(QStringLiteral("RSA key verification before session restore failed"), failure);
    co_return verdict;
}

QCoro::Task<bool> RsaKeyTrustService::promptFirstConnect(QPointer<QQuickItem> context, RsaKeyCheckResult result)
{
    // Nothing to ask counts as consent. Past this test the live key is present, which the save
    // case relies on.
    if (!result.wantsFirstConnectPrompt())
        co_return true;
    const RsaFirstConnectChoice choice = co_await server_key_dialogs::showFirstConnect(
        context, result.liveFingerprint().value_or(QString()));
    switch (choice) {
    // The decision belongs to the server that was checked, whichever is selected by now.
    case RsaFirstConnectChoice::save:
        co_await RsaKeyStore::instance().saveKey(*result.livePem(), result.authority());
        co_return true;
    case RsaFirstConnectChoice::dontSave: co_await RsaKeyStore::instance().dismiss(result.authority()); co_return true;
    case RsaFirstConnectChoice::askLater: co_return true;
    case RsaFirstConnectChoice::disconnect: break;
    }
    // Disconnecting is the one choice that gives false; signing out is left to the caller.
    co_return false;
}

std::optional<RsaKeyCheckResult> RsaKeyTrustService::takePendingFirstKey()
{
    // Empties the member while returning it, so a first contact is handed out once and a second
    // call gets nullopt.
    return std::exchange(m_pendingFirstKey, std::nullopt);
}

} // namespace pm
