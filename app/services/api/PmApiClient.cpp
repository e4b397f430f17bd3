// SPDX-License-Identifier: GPL-3.0-or-later
#include "PmApiClient.h"

#include "ApiError.h"
#include "ClientIdentity.h"
#include "EnvelopeCodec.h"
#include "OneShotBody.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/UrlQuery.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

namespace pm {

namespace {

// Talks to the selected server: it resolves the base URL, obtains the RSA key, seals the request
// fields in an AES envelope, posts it and decrypts the reply. secretPost() drives that path
// through postEncrypted(), buildEncryptedRequest() and post(), and repeats it once after an
// expired token was renewed. The base URL and key are cached and dropped whenever the HTTP client
// is replaced. A coroutine can resume after this object is gone, so the shared m_alive flag is
// copied before a wait and tested before members are written or signals emitted.
[[noreturn]] void clientGone() { throw NetworkFailure(NetworkFailure::Kind::Transport, "API client was reset"); }

} // namespace

PmApiClient::PmApiClient() : m_httpClient(ClientIdentity::serverClient()) {}

PmApiClient::~PmApiClient()
{
    // Requests still waiting resume while their clients close; they must not touch us then.
    *m_alive = false;
    // Resetting the clients here, instead of leaving it to member destruction, makes the waiting
    // requests resume while the other members still exist.
    m_uploadClient.reset();
    m_httpClient.reset();
}

void PmApiClient::setBoundKeyLookup(std::function<std::optional<QString>(const QString &)> lookup)
{
    m_boundKeyLookup = std::move(lookup);
}

void PmApiClient::setProbeHooks(ProbeHooks hooks) { m_probe = std::move(hooks); }

void PmApiClient::setPackageVersionSource(std::function<std::optional<QString>()> source)
{
    m_versionSource = std::move(source);
    // The cached version came from the previous source; dropping it makes the next appVersion()
    // ask the new one.
    m_appVersion.reset();
}

// --- Base URL and primitives ---------------------------------------------------------------

std::optional<ServerEntry> PmApiClient::selectedServerEntry() const
{
    return serverstore::selected(platform::channel<platform::PreferencesChannel>(platform::names::kPreferences));
}

QCoro::Task<QString> PmApiClient::resolveBaseUrl(std::optional<ServerEntry> entry)
{
    // Address and port fall back separately: an entry with an address but no port keeps its
    // address and gets the default port.
    const QString host = entry && !entry->address.isEmpty() ? entry->address : kDefaultServerHost;
    const QString port = entry && !entry->apiPort.isEmpty() ? entry->apiPort : kDefaultApiPort;
    if (entry && entry->useHttps) {
        const QString candidate = QStringLiteral("https://") + host + QLatin1Char(':') + port;
        const bool reachable = co_await probeUrl(candidate + QStringLiteral("/info"));
        if (reachable)
            co_return candidate;
    }
    co_return QStringLiteral("http://") + host + QLatin1Char(':') + port;
}

QCoro::Task<QString> PmApiClient::baseUrl()
{
    // co_return of a member hands QCoro a non-const lvalue, which it moves from: return copies.
    if (m_baseUrl)
        co_return QString(*m_baseUrl);
    // The entry is read once, before the wait, so the signal below describes the same entry the
    // URL was resolved from even if the selection changes meanwhile.
    const auto entry = selectedServerEntry();
    auto alive = m_alive;
    const QString resolved = co_await resolveBaseUrl(entry);
    // The URL is still right for the caller, but there is no object left to cache it in or to emit
    // from.
    if (!*alive)
        co_return resolved;
    m_baseUrl = resolved;
    emit baseUrlResolved(entry && entry->useHttps, resolved);
    co_return resolved;
}

QString PmApiClient::normalizePath(const QString &path)
{
    QString p = path.trimmed();
    if (p.isEmpty())
        return QStringLiteral("/");
    // Keeps the host and path apart when they are joined: "info" becomes "/info", and an empty
    // path becomes "/".
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    return p;
}

QUrl PmApiClient::buildUrl(const QString &base, const QString &path) { return QUrl(base + normalizePath(path)); }

QUrl PmApiClient::buildUrl(const QString &base, const QString &path, const std::optional<Json> &query)
{
    QUrl url(base + normalizePath(path));
    if (!query || !query->is_object() || query->empty())
        return url;
    // Starts from the items the path already carries, so a query written into the path is taken
    // along.
    QueryItems items = queryItemsOf(url);
    for (const auto &[key, value] : query->items())
        setQueryItem(items, QString::fromStdString(key), value.is_null() ? QString() : jsonValueText(value));
    return withQueryItems(url, items);
}

QCoro::Task<QString> PmApiClient::appVersion()
{
    if (m_appVersion)
        co_return QString(*m_appVersion);
    std::optional<QString> version;
    // Holds the reason to log when no version is found; this text stands when no source was set.
    QString error = QStringLiteral("no package information source");
    try {
        if (m_versionSource)
            version = m_versionSource();
        // An empty version counts as missing, so the fallback is used instead of a blank in the
        // User-Agent.
        if (version && version->isEmpty())
            version.reset();
        if (!version && m_versionSource)
            error = QStringLiteral("package information has no version");
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        version.reset();
    }
    if (!version) {
        appLogger().warning(QStringLiteral("Failed to load package info"), error);
        version = kFallbackVersion;
    }
    // The fallback is cached as well, so a failing source is asked and logged once, not for each
    // request. setPackageVersionSource() clears it.
    m_appVersion = version;
    // Connections that build no headers of their own (uploads, the QML engine's) name it too.
    ClientIdentity::setVersion(*version);
    co_return QString(*version);
}

QCoro::Task<QString> PmApiClient::userAgent()
{
    const QString version = co_await appVersion();
    co_return ClientIdentity::userAgentFor(version);
}

QCoro::Task<HttpResponse> PmApiClient::get(QString url, std::optional<QString> userAgentOverride, qint64 timeoutMs)
{
    auto alive = m_alive;
    // No co_await inside a conditional expression: GCC 12 destroys its temporaries twice.
    QString ua;
    if (userAgentOverride)
        ua = *userAgentOverride;
    else
        ua = co_await userAgent();
    const QUrl parsed(url, QUrl::StrictMode);
    try {
        HttpHeaders headers;
        headers.append({QByteArray("User-Agent"), ua.toUtf8()});
        auto response = co_await m_httpClient->send(QByteArray("GET"), parsed, headers, QByteArray(), timeoutMs);
        // The status is not looked at: a response with status 500 still shows that the server can
        // be reached. Only a NetworkFailure counts as a connection problem.
        if (*alive)
            emit requestSucceeded();
        co_return response;
    } catch (const NetworkFailure &) {
        if (*alive)
            reportConnectionFailure();
        throw;
    }
}

QCoro::Task<HttpResponse> PmApiClient::post(QString url, QByteArray body, HttpHeaders headers,
                                            std::optional<QString> userAgentOverride, bool resendable)
{
    auto alive = m_alive;
    // No co_await inside a conditional expression: GCC 12 destroys its temporaries twice.
    QString ua;
    if (userAgentOverride)
        ua = *userAgentOverride;
    else
        ua = co_await userAgent();
    HttpHeaders sent;
    // A User-Agent among the caller's headers is dropped in any letter case, so that exactly one
    // goes out.
    for (const auto &h : headers) {
        if (h.first.compare("User-Agent", Qt::CaseInsensitive) != 0)
            sent.append(h);
    }
    sent.append({QByteArray("User-Agent"), ua.toUtf8()});
    // Turns a null array into an empty one, a difference that Qt reports through isNull().
    if (body.isNull())
        body = QByteArray("");
    const QUrl parsed(url, QUrl::StrictMode);
    // Owned here, not by the reply: it is read until the reply finishes.
    std::unique_ptr<OneShotBody, void (*)(OneShotBody *)> once(nullptr, [](OneShotBody *b) { b->deleteLater(); });
    // For a request that must not be sent twice, the body goes through a device that cannot
    // rewind. Its deleter uses deleteLater(), so the device is not destroyed under network code
    // that may still be on the stack.
    if (!resendable) {
        once.reset(new OneShotBody(body));
        // A sequential device gives Qt no length to rely on up front, so the header states it: a
        // body of 120 bytes sends 120.
        sent.append({QByteArray("Content-Length"), QByteArray::number(body.size())});
    }
    try {
        auto response = co_await m_httpClient->send(QByteArray("POST"), parsed, sent, body, kPostTimeoutMs, once.get());
        if (*alive)
            emit requestSucceeded();
        co_return response;
    } catch (const NetworkFailure &e) {
        if (*alive)
            reportConnectionFailure();
        // No byte of the body was handed out, so the server cannot have acted on it. The separate
        // exception type tells the caller so.
        if (once && !once->started())
            throw RequestNotSent(e.kind(), e.what());
        throw;
    } catch (const HttpFailure &e) {
        // A body that went out and could not be sent again: the connection closed before the answer.
        if (!once || !once->started())
            throw;
        // The handler above sees only NetworkFailure, so this case has to report the connection
        // failure itself.
        if (*alive)
            reportConnectionFailure();
        // Rethrown as a network failure and not as RequestNotSent, because part of the body went
        // out and the server may have acted on it.
        throw NetworkFailure(NetworkFailure::Kind::Socket,
                             std::string("connection closed before the answer: ") + e.what());
    }
}

// Uses the HTTP client directly instead of get(), so trying out a URL neither emits
// requestSucceeded() nor starts another probe when it fails.
QCoro::Task<bool> PmApiClient::probeUrl(QString url)
{
    try {
        const QString ua = co_await userAgent();
        HttpHeaders headers;
        headers.append({QByteArray("User-Agent"), ua.toUtf8()});
        const auto response = co_await m_httpClient->send(QByteArray("GET"), QUrl(url, QUrl::StrictMode), headers,
                                                          QByteArray(), kProbeTimeoutMs);
        co_return response.status == 200;
    } catch (...) {
        // Any failure, a timeout or a malformed URL included, simply means not reachable.
        co_return false;
    }
}

QCoro::Task<bool> PmApiClient::probeServer()
{
    try {
        const QString base = co_await baseUrl();
        // Goes through get(), so a probe that gets an answer also emits requestSucceeded(). A
        // failing one reaches reportConnectionFailure() again, where the isProbing hook can hold
        // back a second probe.
        const auto response = co_await get(base + QStringLiteral("/info"), std::nullopt, kProbeTimeoutMs);
        co_return response.status == 200;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> PmApiClient::probeServerEntry(std::optional<ServerEntry> entry)
{
    try {
        // Resolves the entry without reading or writing the cached base URL, so an entry that is
        // not the selected one can be tested without disturbing running requests.
        const QString base = co_await resolveBaseUrl(entry);
        co_return co_await probeUrl(base + QStringLiteral("/info"));
    } catch (...) {
        co_return false;
    }
}

void PmApiClient::reportConnectionFailure()
{
    if (!m_probe.startProbe)
        return;
    // Several requests can fail together when a connection drops; while a probe is running, no
    // other is started.
    if (m_probe.isProbing && m_probe.isProbing())
        return;
    // The flag is captured by value because the hook may run this function after the client is
    // gone; reading it through the object would then be too late.
    m_probe.startProbe([this, alive = m_alive]() -> QCoro::Task<bool> {
        if (!*alive)
            co_return false;
        co_return co_await probeServer();
    });
}

void PmApiClient::resetHttpClient()
{
    // The new client is in place before the old one aborts its requests, so a caller that
    // retries from its failure handler already reaches the new connections.
    auto old = std::exchange(m_httpClient, ClientIdentity::serverClient());
    // The upload client is only taken away, not replaced; uploadClient() makes a new one on its
    // next use.
    auto oldUpload = std::move(m_uploadClient);
    // Comes before the old clients are destroyed, so a retry set off by their aborted requests
    // resolves the base URL and key anew instead of reusing the old ones.
    clearCachedServerState();
    old.reset();
    oldUpload.reset();
}

// The cached app version stays, since it does not depend on the server. Listeners of the signal
// find the cached values already gone.
void PmApiClient::clearCachedServerState()
{
    m_rsaKey.reset();
    m_rsaKeyBase.reset();
    m_rsaKeyPem.reset();
    m_baseUrl.reset();
    m_serverInfo.reset();
    emit serverStateCleared();
}

HttpClient &PmApiClient::uploadClient()
{
    // Uploads have a client of their own because they need other connect and idle timeouts. The
    // reference is valid until the next resetHttpClient(), so callers should fetch it anew and not
    // store it.
    if (!m_uploadClient) {
        m_uploadClient = ClientIdentity::serverClient(
            HttpClient::Timeouts{kUploadConnectTimeoutMs, kUploadIdleTimeoutMs});
    }
    return *m_uploadClient;
}

QCoro::Task<QString> PmApiClient::fileUrl(QString hash)
{
    const QString base = co_await baseUrl();
    co_return base + QStringLiteral("/file/get_file/") + hash;
}

// --- Envelope ------------------------------------------------------------------------------

QString PmApiClient::authorityOf(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return text;
    QString host = url.host(QUrl::FullyEncoded);
    // QUrl returns an IPv6 host without brackets. They are put back because "::1" followed by
    // ":3000" could not be told from a longer address; the result is "[::1]:3000".
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // For other schemes -1 matches no explicit port, so a port that is given is kept.
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443
        : url.scheme() == QLatin1String("http")                    ? 80
                                                                   : -1;
    if (url.port() >= 0 && url.port() != defaultPort)
        host += QLatin1Char(':') + QString::number(url.port());
    return host;
}

QCoro::Task<RsaPublicKey> PmApiClient::rsaPublicKey(QString base)
{
    const QString authority = authorityOf(base);
    // The bound key is looked up on each call, ahead of the cache, so a key the user has just
    // bound takes effect at once.
    const std::optional<QString> saved = m_boundKeyLookup ? m_boundKeyLookup(authority) : std::nullopt;
    if (saved && !saved->trimmed().isEmpty()) {
        // The cached key is reused only when it was parsed from this very text; a key fetched
        // earlier or a changed binding leads to a new parse.
        if (m_rsaKey && m_rsaKeyPem == saved)
            co_return RsaPublicKey(*m_rsaKey);
        try {
            RsaPublicKey key = parseRsaPublicKeyPem(*saved);
            m_rsaKey = key;
            m_rsaKeyBase = base;
            m_rsaKeyPem = saved;
            co_return key;
        } catch (const std::exception &e) {
            appLogger().warning(QStringLiteral("Failed to parse saved RSA public key"), QString::fromUtf8(e.what()));
            // A key the user pinned is never swapped for whatever the server hands out.
            throw CryptoError("the RSA key bound to " + authority.toStdString() + " cannot be parsed");
        }
    }
    // Reached only when no key is bound. The cached key serves just the base URL it was stored
    // with, so another base leads to a new request.
    if (m_rsaKey && m_rsaKeyBase == base)
        co_return RsaPublicKey(*m_rsaKey);
    auto alive = m_alive;
    const auto response = co_await get(base + QStringLiteral("/get_rsa_pub"));
    const QString pem = QString::fromUtf8(response.body);
    // Parsed before the cache is touched: a reply that is not a key throws here and leaves the
    // cached values as they were.
    RsaPublicKey key = parseRsaPublicKeyPem(pem);
    if (*alive) {
        m_rsaKey = key;
        m_rsaKeyBase = base;
        m_rsaKeyPem = pem;
    }
    co_return key;
}

QCoro::Task<EncryptedRequest> PmApiClient::buildEncryptedRequest(QString path, std::optional<Json> fields,
                                                                 std::optional<QString> password,
                                                                 std::optional<qint64> uid, bool forceUidPassword,
                                                                 std::optional<QString> token)
{
    auto alive = m_alive;
    const QString base = co_await baseUrl();
    const QString url = buildUrl(base, path).toString(QUrl::FullyEncoded);
    const RsaPublicKey key = co_await rsaPublicKey(base);
    // The steps below call members, which a destroyed client no longer has. Ending in a
    // NetworkFailure lets callers handle it like any other transport failure.
    if (!*alive)
        clientGone();
    Json inner = withCredentials(fields, password, uid, forceUidPassword, token);
    // Set after the caller's fields were merged, so it replaces a field of the same name.
    inner["detail_error"] = true;
    co_return sealEnvelope(inner, key, url);
}

// Each request gets a fresh AES key and IV. The fields are encrypted with the AES key, and the AES
// key with the server's RSA key. The plain AES key stays in the returned struct, since
// decryptResponse() needs it for the answer.
EncryptedRequest PmApiClient::sealEnvelope(const Json &inner, const RsaPublicKey &key, QString url)
{
    EncryptedRequest request;
    request.url = std::move(url);
    request.aesKey = randomAesKey();
    const QByteArray iv = randomIv();
    const QByteArray content = aesCbcEncrypt(envelope::compactJson(inner), request.aesKey, iv);
    const QByteArray wrapped = rsaOaepEncrypt(request.aesKey, key);
    // Base64 needs no escaping, so the envelope is written directly.
    request.body.reserve(content.size() * 4 / 3 + wrapped.size() * 4 / 3 + 64);
    request.body += "{\"iv\":\"";
    request.body += base64Encode(iv);
    request.body += "\",\"key\":\"";
    request.body += base64Encode(wrapped);
    request.body += "\",\"content\":\"";
    request.body += base64Encode(content);
    request.body += "\"}";
    return request;
}

// The AES key must be the one sealEnvelope() made for the request being answered. A flat reply is
// scanned in place; any other shape goes through the full JSON parser.
QString PmApiClient::decryptResponse(QByteArrayView reply, QByteArrayView aesKey)
{
    std::optional<QByteArrayView> iv;
    std::optional<QByteArrayView> content;
    // These own the text that the views point to after a full parse. They are declared out here
    // because the views are still read once the parsed value is gone.
    std::string ivText;
    std::string contentText;
    if (const auto parts = envelope::scanFlatReply(reply)) {
        iv = parts->iv;
        content = parts->content;
    } else {
        // The parser's message quotes the text it read; replies stay out of the log.
        const auto parsed = json::parse(reply);
        if (!parsed)
            throw CryptoError("reply is not JSON");
        if (!parsed->is_object())
            throw CryptoError("reply is not an envelope");
        const auto ivMember = parsed->find("iv");
        const auto contentMember = parsed->find("content");
        // A member of the wrong type is treated like a missing one and ends in the error below.
        if (ivMember != parsed->end() && ivMember->is_string()) {
            ivText = ivMember->get<std::string>();
            iv = QByteArrayView(ivText.data(), qsizetype(ivText.size()));
        }
        if (contentMember != parsed->end() && contentMember->is_string()) {
            contentText = contentMember->get<std::string>();
            content = QByteArrayView(contentText.data(), qsizetype(contentText.size()));
        }
    }
    // Both routes meet here, so the code below can rely on both views being set.
    if (!iv || !content)
        throw CryptoError("reply envelope lacks iv or content");
    const QByteArray ivBytes = base64Decode(*iv);
    const QByteArray cipher = base64Decode(*content);
    return decodeUtf8Strict(aesCbcDecrypt(cipher, aesKey, ivBytes));
}

// --- Secret post ---------------------------------------------------------------------------

Json PmApiClient::withCredentials(const std::optional<Json> &fields, const std::optional<QString> &password,
                                  std::optional<qint64> uid, bool forceUidPassword,
                                  const std::optional<QString> &token) const
{
    // Works on a copy, so secretPost() can send the same fields again with a different token.
    // Fields that are not an object are replaced by an empty one.
    Json out = fields && fields->is_object() ? *fields : Json::object();
    std::optional<QString> useToken = token;
    // A token passed in wins over the one from the current credentials.
    if (!useToken)
        useToken = credentials().requestToken();
    // The token and the password are alternatives. With uid 7, password p and token t the result
    // holds token t and uid 7; with forceUidPassword, or without a token, it holds uid 7 and
    // password p.
    if (!useToken || forceUidPassword) {
        if (uid)
            out["uid"] = *uid;
        if (password)
            out["password"] = password->toStdString();
    } else {
        out["token"] = useToken->toStdString();
        if (uid)
            out["uid"] = *uid;
    }
    return out;
}

QCoro::Task<QString> PmApiClient::postEncrypted(QString path, std::optional<Json> fields, std::optional<qint64> uid,
                                                std::optional<QString> password, bool forceUidPassword,
                                                std::optional<QString> token, OnStatus onStatus, bool resendable)
{
    auto alive = m_alive;
    EncryptedRequest request;
    try {
        request = co_await buildEncryptedRequest(path, std::move(fields), password, uid, forceUidPassword, token);
    } catch (const NetworkFailure &e) {
        // The key or base URL could not be had: nothing of this request went out.
        if (resendable)
            throw;
        // Gives a request that must not be repeated the same not-sent signal here as post() gives
        // when its body never started.
        throw RequestNotSent(e.kind(), e.what());
    }
    HttpHeaders headers;
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    const auto response = co_await post(request.url, request.body, headers, std::nullopt, resendable);
    // The status is passed on before decryption, so the caller learns it even when the body is no
    // envelope and decryptResponse() throws.
    if (onStatus)
        onStatus(response.status);
    QString text = decryptResponse(response.body, request.aesKey);
    // A note in the reply is announced before the caller gets the text. A text that opens with a
    // brace but is not valid JSON throws here and fails the request.
    if (*alive)
        handleServerNote(decodeJsonMap(text));
    co_return text;
}

QCoro::Task<bool> PmApiClient::renewAfterExpiredToken(std::optional<QString> tokenBefore)
{
    // Another request may have renewed the token while this one was under way. If it was sent with
    // A and B is current now, repeating is enough and no second renewal starts.
    if (tokenBefore && credentials().token != tokenBefore)
        co_return true;
    if (!m_onTokenExpired)
        co_return false;
    // The handler is copied into the coroutine's frame, since replacing the member or destroying
    // the client during the wait would destroy the function object while its task may still use
    // it.
    auto renew = m_onTokenExpired;
    const bool renewed = co_await renew();
    co_return renewed;
}

QCoro::Task<std::optional<QString>> PmApiClient::secretPost(QString path, Json fields, std::optional<qint64> uid,
                                                            std::optional<QString> password, OnStatus onStatus)
{
    std::exception_ptr failure;
    auto alive = m_alive;
    try {
        // Read before sending, so that after an expired answer renewAfterExpiredToken() can tell
        // whether the token has changed since.
        const std::optional<QString> before = credentials().token;
        // The fields are copied, not moved, because the repeat below needs them again.
        QString reply = co_await postEncrypted(path, fields, uid, password, false, std::nullopt, onStatus);
        const auto map = decodeJsonMap(reply);
        if (map && ApiError::fromJson(*map).isTokenExpired()) {
            if (!*alive)
                clientGone();
            const bool repeat = co_await renewAfterExpiredToken(before);
            if (!*alive)
                clientGone();
            // The repeat passes no token, so withCredentials() picks up the renewed one. It
            // happens once: a second expired answer is returned as it is and cannot start a loop.
            if (repeat)
                reply = co_await postEncrypted(path, fields, uid, password, false, std::nullopt, onStatus);
        }
        // An API error inside the reply is not a failure at this level; the text goes back for the
        // caller to read.
        co_return reply;
    } catch (...) {
        // Each exception thrown above ends as one log line and nullopt, so callers of secretPost()
        // need no handler of their own.
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("secretPost ") + path + QStringLiteral(" failed"), describeFailure(failure));
    co_return std::nullopt;
}

std::optional<Json> PmApiClient::decodeJsonMap(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    // Replies may be plain text or arrays: "True" or "[1]" gives nullopt here, while a text that
    // opens with a brace and does not parse throws.
    if (!trimmed.startsWith(QLatin1Char('{')))
        return std::nullopt;
    auto value = json::parse(trimmed);
    if (!value)
        throw std::runtime_error("reply is not valid JSON");
    if (!value->is_object())
        return std::nullopt;
    return value;
}

void PmApiClient::handleServerNote(const std::optional<Json> &object)
{
    if (!object)
        return;
    const auto note = json::string(*object, "note");
    if (note && !note->isEmpty())
        emit serverNoteReceived(*note);
}

bool PmApiClient::isTrueResponse(const std::optional<QString> &text)
{
    // Letter case counts: "True" passes, while "true" and an absent reply do not.
    return text && text->size() >= 4 && text->endsWith(QLatin1String("True"));
}

} // namespace pm
