// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateDownload.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "services/api/PmHttpClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace pm::update {

namespace {

// Downloads a release asset and keeps it only after its SHA-256 and, when a key is given, its
// signature have been checked. downloadVerified drives the work: it fetches the small digest and
// signature texts through getSmall, streams the asset into a QSaveFile while hashing it, and
// commits the file last. Failures travel as DownloadResult values, and exceptions from the client
// are turned into such values at its end. Redirects are followed by hand, so that each target's
// scheme can be checked before it is contacted.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

DownloadResult failed(DownloadFailure failure, QString detail) { return {std::nullopt, failure, std::move(detail)}; }

/// A small https GET that follows https redirects; the body is capped.
struct SmallGet {
    std::optional<QByteArray> body;
    std::optional<DownloadFailure> failure;
    QString detail;
};

// Reads a short text into memory. Expected refusals come back in the result, while exceptions from
// the client pass through to downloadVerified, which reports them.
QCoro::Task<SmallGet> getSmall(HttpClient &client, QUrl url, qint64 maxBytes, int redirects, qint64 timeoutMs)
{
    for (int hop = 0;; ++hop) {
        // At the top of the loop this covers the first address and each redirect target alike,
        // before a connection is opened.
        if (url.scheme() != QLatin1String("https"))
            co_return SmallGet{std::nullopt, DownloadFailure::insecureAddress, url.toDisplayString()};
        HttpAbort abort;
        auto stream = co_await client.openStream("GET", url, {}, {}, HttpClient::kDefaultStreamBufferBytes, abort);
        // With redirects at 5, up to six requests are made; a sixth redirect answer falls through
        // to the status check and fails there as httpStatus.
        if (isRedirect(stream->status()) && hop < redirects) {
            // Location may be relative, so it is resolved against the address that sent it, not
            // against the first one.
            url = url.resolved(QUrl(QString::fromUtf8(stream->header("Location"))));
            continue;
        }
        if (stream->status() < 200 || stream->status() > 299)
            co_return SmallGet{std::nullopt, DownloadFailure::httpStatus, QString::number(stream->status())};
        std::shared_ptr<bool> late = std::make_shared<bool>(false);
        Timer::singleShot(timeoutMs, &client, [abort, late] {
            *late = true;
            abort.abort();
        });
        QByteArray body;
        for (;;) {
            const QByteArray piece = co_await stream->read();
            if (piece.isEmpty())
                break;
            body += piece;
            // Tested after each piece, so memory use exceeds the cap by one piece at most,
            // whatever length the server declares.
            if (body.size() > maxBytes)
                co_return SmallGet{std::nullopt, DownloadFailure::tooLarge, QStringLiteral("digest file")};
        }
        co_return SmallGet{body, std::nullopt, {}};
    }
}

// An empty view passes; the caller makes sure there are 64 characters before it asks.
bool isHex(QByteArrayView text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

/// The last path segment, as a plain file name in the folder, or none.
std::optional<QString> fileNameOf(const QUrl &url)
{
    // Escapes are decoded before the tests, so "%5C" is seen as the backslash it would be in a
    // file name. Names with a leading dot are refused, which keeps hidden files out of the folder.
    const QString name = url.fileName(QUrl::FullyDecoded);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/')
        || name.contains(u'\\') || name.startsWith(u'.'))
        return std::nullopt;
    return name;
}

} // namespace

std::optional<QByteArray> parsePublishedDigest(const QByteArray &text)
{
    QByteArray t = text;
    // trimmed() does not remove a UTF-8 byte order mark, so it is cut off first; otherwise the
    // first digit would not be at index 0.
    if (t.startsWith("\xEF\xBB\xBF"))
        t.remove(0, 3);
    t = t.trimmed();
    if (t.size() < 64 || !isHex(QByteArrayView(t).first(64)))
        return std::nullopt;
    // The 64 digits must end there or be followed by white space. A text of 128 hex digits, such
    // as a SHA-512, is therefore refused instead of being cut to its first half.
    if (t.size() > 64 && t.at(64) != ' ' && t.at(64) != '\t' && t.at(64) != '\n' && t.at(64) != '\r')
        return std::nullopt;
    return QByteArray::fromHex(t.first(64));
}

bool verifyReleaseSignature(const QByteArray &publicKeyPem, const QByteArray &sha256, const QByteArray &signatureText)
{
    // The message that was signed is the raw 32-byte digest, not the file and not the hex text,
    // hence the size check on sha256 below.
    const QByteArray signature = QByteArray::fromBase64(signatureText.trimmed());
    if (signature.isEmpty() || sha256.size() != 32)
        return false;
    // The memory BIO reads from publicKeyPem without copying it, so the array must outlive bio.
    // The unique_ptr owners release the OpenSSL objects on each early return.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())),
                                                  &BIO_free);
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                            &EVP_PKEY_free);
    // A readable key of another type, such as RSA, is refused here.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument is null because Ed25519 does its own hashing; OpenSSL supports it just
    // through the one-shot EVP_DigestVerify, not through update calls.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // OpenSSL returns 1 for a match, and 0 or a negative value otherwise, so comparing with 1
    // keeps errors from counting as success.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(sha256.constData()),
                            size_t(sha256.size()))
        == 1;
}

QCoro::Task<DownloadResult> downloadVerified(HttpClient &client, QUrl url, QString folder, DownloadLimits limits,
                                             QByteArray signingKeyPem)
{
    try {
        if (url.scheme() != QLatin1String("https"))
            co_return failed(DownloadFailure::insecureAddress, url.toDisplayString());
        // The name comes from the requested address before redirects replace url, so a redirect
        // target has no say in what the file is called.
        const std::optional<QString> name = fileNameOf(url);
        if (!name)
            co_return failed(DownloadFailure::badFileName, url.toDisplayString());

        // What the release publishes about the file comes first: without it nothing is fetched.
        QUrl digestUrl = url;
        // The suffix goes onto the path, not onto the whole address, so a query stays behind it:
        // "app.dmg?x=1" gives "app.dmg.sha256?x=1".
        digestUrl.setPath(url.path() + QStringLiteral(".sha256"));
        const SmallGet digestReply = co_await getSmall(client, digestUrl, limits.maxDigestBytes, limits.maxRedirects,
                                                       limits.totalTimeoutMs);
        // An insecure redirect keeps its own failure code; the other refusals from getSmall, and a
        // text that does not parse, are reported as noDigest.
        if (digestReply.failure == DownloadFailure::insecureAddress)
            co_return failed(DownloadFailure::insecureAddress, digestReply.detail);
        const std::optional<QByteArray> expected = digestReply.body ? parsePublishedDigest(*digestReply.body)
                                                                    : std::nullopt;
        if (!expected)
            co_return failed(DownloadFailure::noDigest, digestReply.detail);
        QByteArray signatureText;
        // An empty key skips both this request and the later verification. With a key, a missing
        // signature ends the work before the large download starts.
        if (!signingKeyPem.isEmpty()) {
            QUrl sigUrl = url;
            sigUrl.setPath(url.path() + QStringLiteral(".sig"));
            const SmallGet sigReply = co_await getSmall(client, sigUrl, limits.maxDigestBytes, limits.maxRedirects,
                                                        limits.totalTimeoutMs);
            if (!sigReply.body)
                co_return failed(DownloadFailure::badSignature, QStringLiteral("no signature: ") + sigReply.detail);
            signatureText = *sigReply.body;
        }

        HttpAbort abort;
        std::shared_ptr<bool> late = std::make_shared<bool>(false);
        // Started before the first request, so one time limit covers connecting, redirects and the
        // whole body. The lambda holds its own abort and flag, because it may run after this
        // coroutine has finished.
        Timer::singleShot(limits.totalTimeoutMs, &client, [abort, late] {
            *late = true;
            abort.abort();
        });
        std::unique_ptr<HttpStream> stream;
        for (int hop = 0;; ++hop) {
            stream = co_await client.openStream("GET", url, {}, {}, HttpClient::kDefaultStreamBufferBytes, abort);
            if (!isRedirect(stream->status()) || hop >= limits.maxRedirects)
                break;
            const QUrl next = url.resolved(QUrl(QString::fromUtf8(stream->header("Location"))));
            // Checked before the loop goes round again, so no request goes to a target that is not
            // https.
            if (next.scheme() != QLatin1String("https"))
                co_return failed(DownloadFailure::insecureAddress,
                                 QStringLiteral("redirect to ") + next.toDisplayString());
            url = next;
        }
        if (stream->status() < 200 || stream->status() > 299)
            co_return failed(DownloadFailure::httpStatus, QStringLiteral("HTTP ") + QString::number(stream->status()));
        bool lengthOk = false;
        // This is just an early way out: a missing or unreadable length is accepted, and the
        // running total below enforces the cap on what really arrives.
        const qint64 declared = stream->header("Content-Length").toLongLong(&lengthOk);
        if (lengthOk && declared > limits.maxBytes)
            co_return failed(DownloadFailure::tooLarge, QString::number(declared));

        // QSaveFile writes to a temporary file and replaces the target at commit(), so a return
        // before that leaves no partial file under the final name and an older one untouched.
        QSaveFile file(QDir(folder).filePath(*name));
        if (!file.open(QIODevice::WriteOnly))
            co_return failed(DownloadFailure::storage, file.errorString());
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        qint64 total = 0;
        for (;;) {
            QByteArray piece;
            try {
                piece = co_await stream->read();
            } catch (...) {
                file.cancelWriting();
                // The flag tells an abort by the timer from a broken connection, as both surface
                // as an exception from read().
                co_return failed(DownloadFailure::network, *late ? QStringLiteral("time-out") : currentFailureText());
            }
            if (piece.isEmpty())
                break;
            total += piece.size();
            // Counted before writing, so no more than maxBytes bytes are handed to the file.
            if (total > limits.maxBytes) {
                file.cancelWriting();
                co_return failed(DownloadFailure::tooLarge, QString::number(total));
            }
            hash.addData(piece);
            if (file.write(piece) != piece.size()) {
                file.cancelWriting();
                co_return failed(DownloadFailure::storage, file.errorString());
            }
        }
        const QByteArray actual = hash.result();
        if (actual != *expected) {
            file.cancelWriting();
            co_return failed(DownloadFailure::mismatch, QString::fromLatin1(actual.toHex()));
        }
        // Verifies the digest computed from the received bytes, which the comparison above has
        // just shown to equal the published one.
        if (!signingKeyPem.isEmpty() && !verifyReleaseSignature(signingKeyPem, actual, signatureText)) {
            file.cancelWriting();
            co_return failed(DownloadFailure::badSignature, QStringLiteral("signature does not verify"));
        }
        // The file takes its final name here, after the checks have passed; moving this up would
        // expose unchecked content.
        if (!file.commit())
            co_return failed(DownloadFailure::storage, file.errorString());
        co_return DownloadResult{file.fileName(), std::nullopt, {}};
    } catch (const BodyTooLarge &e) {
        co_return failed(DownloadFailure::tooLarge, QString::fromUtf8(e.what()));
    } catch (...) {
        co_return failed(DownloadFailure::network, currentFailureText());
    }
}

} // namespace pm::update
