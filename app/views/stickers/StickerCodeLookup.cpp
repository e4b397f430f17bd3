// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerCodeLookup.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/api/session/AuthState.h"
#include "services/stickers/StickerApi.h"
#include "services/stickers/StickerCodes.h"
#include "services/stickers/StickerLoading.h"

#include <QPointer>

namespace pm {

// Resolves one sticker code to a file hash and type, at most once per object. Completion of the
// QML item starts the look-up, which first tries the shared cache under the current scope and
// finishes in the same call on a hit. Otherwise a detached coroutine waits for the base URL, tries
// the cache again and then asks the server. Both paths end in finish, which publishes the result
// through one signal.
StickerCodeLookup::StickerCodeLookup(QObject *parent) : QObject(parent) {}

void StickerCodeLookup::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    emit codeChanged();
}

void StickerCodeLookup::componentComplete() { lookup(); }

std::optional<QString> StickerCodeLookup::currentScope()
{
    // With a session for uid 42 the scope is the base URL plus "|42"; without one it ends at "|",
    // so signed-out answers are never mixed with an account's.
    if (const std::optional<SessionContext> session = AuthState::instance().sessionContext())
        return session->baseUrl + u'|' + QString::number(session->uid);
    if (const std::optional<QString> &base = PmApiClient::instance().cachedBaseUrl())
        return *base + u'|';
    return std::nullopt; // not known before the base URL is worked out
}

void StickerCodeLookup::finish(bool resolved, const QString &fileHash, const QString &fileType)
{
    // All fields are set before the one signal, so a handler never sees a new hash with an old
    // state.
    m_loading = false;
    m_resolved = resolved;
    m_fileHash = fileHash;
    m_fileType = fileType;
    emit resultChanged();
}

void StickerCodeLookup::lookup()
{
    if (m_started)
        return;
    m_started = true;
    // A hit resolves at once, so a code seen before draws in the first frame.
    if (const std::optional<QString> scope = currentScope()) {
        auto &cache = StickerLookupCache::instance();
        cache.enterScope(*scope);
        if (const std::optional<Sticker> hit = cache.take(m_code)) {
            finish(true, hit->fileHash, hit->fileType);
            return;
        }
    }
    // The object and code are passed as parameters, not captured: parameters are copied into the
    // coroutine's frame, while captures would die with the lambda at the first suspension.
    auto run = [](QPointer<StickerCodeLookup> self, QString code) -> QCoro::Task<void> {
        std::optional<Sticker> sticker;
        std::optional<QString> scope;
        try {
            const QString base = co_await stickerBaseUrl();
            // Read again after the wait, because the base URL may have been unknown before it and
            // the session may have changed during it.
            scope = currentScope();
            if (scope) {
                StickerLookupCache::instance().enterScope(*scope);
                sticker = StickerLookupCache::instance().take(code);
            }
            if (!sticker)
                sticker = co_await api::lookupSticker(base, code);
        } catch (...) {
            appLogger().info(QStringLiteral("StickerCodeLookup.lookup failed"), currentFailureText());
        }
        // An answer for another server or account is dropped: its sticker is not this one's.
        const bool sameScope = scope && currentScope() == scope;
        // Caching comes before the check on self, so the answer is kept even if the item was
        // destroyed meanwhile.
        if (sticker && sameScope) {
            StickerLookupCache::instance().enterScope(*scope);
            StickerLookupCache::instance().cacheSticker(code, *sticker);
        }
        if (!self)
            co_return;
        if (sticker && sameScope)
            self->finish(true, sticker->fileHash, sticker->fileType);
        else
            self->finish(false, {}, {});
    };
    runDetached(run(QPointer(this), m_code), QStringLiteral("StickerCodeLookup.lookup"));
}

} // namespace pm
