// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RsaKeyTrust.h"
#include "core/Service.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <optional>

namespace pm {

class PmApiClient;

/// Whether requests to the current server can be sealed with a checked key.
enum class SealingKey {
    ready,
    unreachable, // no usable answer for the key: nothing may be sent
    rejected,    // the server's or the bound key is no RSA key of at least 2048 bits
};

/// What the key check before restoring a saved session decided.
struct RestoreKeyVerdict {
    bool proceed = true;                              // false: the user refused a changed key
    std::optional<RsaKeyCheckResult> pendingFirstKey; // a first contact no view could ask about yet
};

/// Compares the key a server presents with the key the user accepted for it, and makes sure
/// requests are sealed only with a key that went through that check: the pinned key, or for a
/// server without a pin the very key that was fetched, checked and shown to the user.
class RsaKeyTrustService : public QObject, public Service<RsaKeyTrustService> {
    Q_OBJECT
    friend class Service<RsaKeyTrustService>;
    RsaKeyTrustService() = default;

public:
    /// No saved key: first time (also without a live key). A live key that differs from the
    /// saved one: changed. Otherwise, also when no live key could be fetched: matches.
    [[nodiscard]] RsaKeyCheckResult check(const QString &authority, const std::optional<QString> &livePem);

    /// GET /get_rsa_pub of the server at baseUrl: the text for status 200 when it holds a usable
    /// public key, else none. The key fetched is the one requests are then sealed with.
    QCoro::Task<std::optional<QString>> fetchRsaPublicKeyPem(QString baseUrl);

    /// Whether a request to the server at baseUrl would be sealed with a checked key; fetches and
    /// remembers the server's key when there is neither a pin nor a checked key yet. Unless
    /// ready, no credential may be sent.
    QCoro::Task<SealingKey> ensureCheckedSealingKey(QString baseUrl);

    /// The key the client seals requests for authority with, when the trust rules fix one.
    [[nodiscard]] std::optional<QString> sealingKeyFor(const QString &authority);

    /// Before the saved session is restored: a changed key is put to the user, who may accept
    /// it (saved) or refuse it (no restore); a first contact is asked about here too, before
    /// anything is sealed with that key ("Disconnect from Server" signs out, no restore).
    QCoro::Task<RestoreKeyVerdict> verifyBeforeRestore(QPointer<QQuickItem> context);
    /// The first-connection prompt after a restore or sign-in, acted on: save, dismiss, or false
    /// for "Disconnect from Server" (the caller then signs out).
    QCoro::Task<bool> promptFirstConnect(QPointer<QQuickItem> context, RsaKeyCheckResult result);

    /// A first-contact result left by ensureCheckedSealingKey for the prompt after sign-in.
    [[nodiscard]] std::optional<RsaKeyCheckResult> takePendingFirstKey();

    /// The server switched or its cached state was dropped: keys checked this run are checked again.
    void forgetCheckedKeys();

private:
    QHash<QString, QString> m_checkedLive; // authority → normalised key fetched this run
    std::optional<RsaKeyCheckResult> m_pendingFirstKey;
    bool m_lastFetchRejected = false;
};

} // namespace pm
