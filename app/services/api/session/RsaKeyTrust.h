// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace pm {

/// How a server is named for key pinning and the multi-instance registry: the authority of its
/// API base URL (host, then ":" and the port unless it is the scheme's default port); a text
/// that is not a URL with an authority stands for itself.
[[nodiscard]] QString authorityOf(const QString &baseUrl);

/// The one form in which public keys are compared and stored: the PUBLIC KEY marker lines
/// around the base64 body cut into lines of 64. Line ends, blanks and missing markers do not
/// matter; a text without a body gives the empty text.
[[nodiscard]] QString normalizePem(const QString &pem);

/// The "Key SHA" shown to the user: SHA-256 of the normalised key text, 64 lower-case hex digits.
[[nodiscard]] QString keyFingerprint(const QString &pem);

enum class RsaKeyCheckKind { firstTime, matches, changed };

/// askLater: the dialog was closed without a button; nothing is stored and the next
/// connection asks again.
enum class RsaFirstConnectChoice { save, dontSave, disconnect, askLater };

/// What the server at authority presents now against what the user accepted before.
class RsaKeyCheckResult {
public:
    [[nodiscard]] static RsaKeyCheckResult changed(QString authority, QString livePem, QString savedPem);
    [[nodiscard]] static RsaKeyCheckResult matches(QString authority, QString savedPem);
    [[nodiscard]] static RsaKeyCheckResult firstTime(QString authority, bool dismissed, std::optional<QString> livePem);

    [[nodiscard]] RsaKeyCheckKind kind() const { return m_kind; }
    /// The server checked: the user's decision about the key is kept for it.
    [[nodiscard]] const QString &authority() const { return m_authority; }
    [[nodiscard]] const std::optional<QString> &livePem() const { return m_live; }
    [[nodiscard]] const std::optional<QString> &savedPem() const { return m_saved; }
    [[nodiscard]] bool dismissed() const { return m_dismissed; }
    [[nodiscard]] std::optional<QString> liveFingerprint() const;
    [[nodiscard]] std::optional<QString> savedFingerprint() const;
    /// A first contact the user should be asked about: not declined before and with a key to show.
    [[nodiscard]] bool wantsFirstConnectPrompt() const;

    /// One info line naming the kind and both fingerprints.
    void log() const;

    [[nodiscard]] static QString kindName(RsaKeyCheckKind kind);

private:
    RsaKeyCheckResult() = default;
    RsaKeyCheckKind m_kind = RsaKeyCheckKind::firstTime;
    QString m_authority;
    std::optional<QString> m_live;
    std::optional<QString> m_saved;
    bool m_dismissed = false;
};

} // namespace pm
