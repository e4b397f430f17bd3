// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace pm {
class HttpClient;
}

namespace pm::update {

/// Why a release asset was not kept.
enum class DownloadFailure {
    insecureAddress, // not https, or a redirect away from https
    badFileName,
    httpStatus,
    network,  // unreachable, cut, or past a time-out
    tooLarge, // past the size cap
    noDigest, // no digest published with the release
    mismatch, // the file is not the one the digest names
    badSignature,
    storage, // the private folder or the file could not be written
};

struct DownloadLimits {
    qint64 maxBytes = 1024LL * 1024 * 1024;
    qint64 totalTimeoutMs = 3'600'000;
    qint64 maxDigestBytes = 4096;
    int maxRedirects = 5;
};

struct DownloadResult {
    std::optional<QString> path; // the verified file
    std::optional<DownloadFailure> failure;
    QString detail; // for the log
};

/// The SHA-256 a ".sha256" file publishes: 64 hexadecimal digits at its start (sha256sum's form,
/// "<hex>  <file name>"), as 32 bytes; none for anything else.
[[nodiscard]] std::optional<QByteArray> parsePublishedDigest(const QByteArray &text);

/// Whether signatureText (Base64 of an Ed25519 signature over the file's 32-byte SHA-256) was made
/// by the key (PEM public key).
[[nodiscard]] bool verifyReleaseSignature(const QByteArray &publicKeyPem, const QByteArray &sha256,
                                          const QByteArray &signatureText);

/// Streams the asset over https into folder (created 0700 by the caller), hashing as it goes,
/// under the size cap and the total time-out, then keeps it only when its SHA-256 equals the digest
/// published beside it ("<url>.sha256") and, with a signing key, the signature ("<url>.sig")
/// verifies. Anything else leaves no file behind. Never throws.
QCoro::Task<DownloadResult> downloadVerified(HttpClient &client, QUrl url, QString folder, DownloadLimits limits,
                                             QByteArray signingKeyPem = {});

} // namespace pm::update
