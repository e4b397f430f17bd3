// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EnvelopeCrypto.h"
#include "PmHttpClient.h"
#include "ServerEntry.h"
#include "core/JsonFwd.h"
#include "core/Service.h"
#include "services/api/session/SessionCredentials.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

struct ServerInfo; // the parsed /info reply; defined with the server information
struct DebugRequestResult;
enum class PmDebugRequestMethod;

/// A request that failed before any of it reached the network: the server cannot have seen it.
class RequestNotSent : public NetworkFailure {
public:
    using NetworkFailure::NetworkFailure;
};

/// The result of sealing one request.
struct EncryptedRequest {
    QString url;
    QByteArray body;
    QByteArray aesKey;
};

/// The one client of the server's HTTP API: base URL, the plain GET and POST primitives with
/// their time-outs, the encrypted envelope, the secret POST, and the state derived from the
/// current server (base URL, RSA key, server information).
class PmApiClient : public QObject, public Service<PmApiClient> {
    Q_OBJECT
    friend class Service<PmApiClient>;
    PmApiClient();

public:
    ~PmApiClient() override;

    static constexpr qint64 kGetTimeoutMs = 10'000;
    static constexpr qint64 kPostTimeoutMs = 15'000;
    static constexpr qint64 kProbeTimeoutMs = 5'000;
    static constexpr qint64 kUploadConnectTimeoutMs = 15'000;
    static constexpr qint64 kUploadIdleTimeoutMs = 30 * 60'000;
    static inline const QString kFallbackVersion = QStringLiteral("0.5.1");
    static inline const QString kHttpStackLabel = QStringLiteral("qt-network");

    using OnStatus = std::function<void(int status)>;

    // --- Hooks the wiring installs where a value comes back ---------------------------------

    /// The PEM the user bound to a server authority (the key store), or nullopt.
    void setBoundKeyLookup(std::function<std::optional<QString>(const QString &authority)> lookup);
    /// The connection banner's probe: "is a probe running", start a probe.
    struct ProbeHooks {
        std::function<bool()> isProbing;
        std::function<void(std::function<QCoro::Task<bool>()> retry)> startProbe;
    };
    void setProbeHooks(ProbeHooks hooks);
    /// The installed version from the package information; nullopt or a throw is a failed read.
    void setPackageVersionSource(std::function<std::optional<QString>()> source);

    /// Where requests read the session's credentials from: their one owner (the session).
    /// Without a source requests carry none.
    using CredentialSource = std::function<SessionCredentials()>;
    void setCredentialSource(CredentialSource source) { m_credentialSource = std::move(source); }
    [[nodiscard]] SessionCredentials credentials() const
    {
        return m_credentialSource ? m_credentialSource() : SessionCredentials{};
    }
    /// The relogin after an expired-token reply; true when the request may be sent again.
    void setOnTokenExpired(std::function<QCoro::Task<bool>()> callback) { m_onTokenExpired = std::move(callback); }

    // --- Base URL and the plain primitives ------------------------------------------------

    /// Throws when the stored entry cannot be decoded.
    [[nodiscard]] std::optional<ServerEntry> selectedServerEntry() const;
    QCoro::Task<QString> resolveBaseUrl(std::optional<ServerEntry> entry);
    QCoro::Task<QString> baseUrl();
    [[nodiscard]] static QUrl buildUrl(const QString &base, const QString &path, const std::optional<Json> &query);
    [[nodiscard]] static QUrl buildUrl(const QString &base, const QString &path);
    [[nodiscard]] static QString normalizePath(const QString &path);
    QCoro::Task<QString> userAgent();
    QCoro::Task<QString> appVersion();

    QCoro::Task<HttpResponse> get(QString url, std::optional<QString> userAgent = {}, qint64 timeoutMs = kGetTimeoutMs);
    /// resendable false: the request reaches the server at most once; a failure before any of
    /// it left throws RequestNotSent.
    QCoro::Task<HttpResponse> post(QString url, QByteArray body, HttpHeaders headers,
                                   std::optional<QString> userAgent = {}, bool resendable = true);
    QCoro::Task<bool> probeUrl(QString url);
    QCoro::Task<bool> probeServer();
    QCoro::Task<bool> probeServerEntry(std::optional<ServerEntry> entry);
    void reportConnectionFailure();
    void resetHttpClient();
    void clearCachedServerState();
    HttpClient &uploadClient();
    [[nodiscard]] bool hasUploadClient() const { return m_uploadClient != nullptr; }
    QCoro::Task<QString> fileUrl(QString hash);

    [[nodiscard]] HttpClient &httpClient() { return *m_httpClient; }

    // --- Encrypted envelope ---------------------------------------------------------------

    QCoro::Task<EncryptedRequest> buildEncryptedRequest(QString path, std::optional<Json> fields,
                                                        std::optional<QString> password, std::optional<qint64> uid,
                                                        bool forceUidPassword = false,
                                                        std::optional<QString> token = {});
    /// The envelope of an inner JSON (credentials and detail_error already in place): a fresh
    /// AES key and IV, the content under them, the key wrapped for the server.
    [[nodiscard]] static EncryptedRequest sealEnvelope(const Json &inner, const RsaPublicKey &key, QString url = {});
    /// Throws CryptoError for anything that is not an envelope sealed under aesKey.
    [[nodiscard]] static QString decryptResponse(QByteArrayView reply, QByteArrayView aesKey);
    QCoro::Task<RsaPublicKey> rsaPublicKey(QString base);
    /// Host and, unless it is the scheme's default, ":" and the port; the text itself otherwise.
    [[nodiscard]] static QString authorityOf(const QString &url);

    /// One hand-made request of the API test page, built the way the client builds its own;
    /// never throws. Only paths on the signed-in server are sent, and credentials never travel in
    /// a URL or unencrypted over plain HTTP: such a request ends with an error, unsent.
    QCoro::Task<DebugRequestResult> debugRequest(PmDebugRequestMethod method, QString endpoint, Json parameters,
                                                 bool encrypt, std::optional<QString> password,
                                                 std::optional<qint64> uid, bool attachToken);

    // --- Secret post ----------------------------------------------------------------------

    [[nodiscard]] Json withCredentials(const std::optional<Json> &fields, const std::optional<QString> &password,
                                       std::optional<qint64> uid, bool forceUidPassword,
                                       const std::optional<QString> &token) const;
    QCoro::Task<QString> postEncrypted(QString path, std::optional<Json> fields, std::optional<qint64> uid,
                                       std::optional<QString> password, bool forceUidPassword = false,
                                       std::optional<QString> token = {}, OnStatus onStatus = {},
                                       bool resendable = true);
    /// After an expired-token reply to a request sent with tokenBefore: true when it may be sent
    /// once more (the token changed meanwhile, or the relogin renewed it).
    QCoro::Task<bool> renewAfterExpiredToken(std::optional<QString> tokenBefore);
    /// Never throws: failures are logged and give nullopt.
    QCoro::Task<std::optional<QString>> secretPost(QString path, Json fields, std::optional<qint64> uid,
                                                   std::optional<QString> password, OnStatus onStatus = {});
    /// Throws when the text begins with "{" but is not JSON.
    [[nodiscard]] static std::optional<Json> decodeJsonMap(const std::optional<QString> &text);
    void handleServerNote(const std::optional<Json> &object);
    [[nodiscard]] static bool isTrueResponse(const std::optional<QString> &text);

    // --- Cached server information (filled by the server information fetch) ---------------

    [[nodiscard]] std::shared_ptr<const ServerInfo> serverInfo() const { return m_serverInfo; }
    void setServerInfo(std::shared_ptr<const ServerInfo> info) { m_serverInfo = std::move(info); }
    [[nodiscard]] const std::optional<QString> &cachedBaseUrl() const { return m_baseUrl; }
    [[nodiscard]] bool hasCachedKey() const { return m_rsaKey.has_value(); }

signals:
    /// clearCachedServerState ran: whatever was learnt about the server must be learnt again.
    void serverStateCleared();
    /// The base URL was worked out again; httpsRequested: the selected entry asked for HTTPS.
    void baseUrlResolved(bool httpsRequested, const QString &baseUrl);
    /// A request reached the server and was answered.
    void requestSucceeded();
    /// A reply carried the server's note for its users.
    void serverNoteReceived(const QString &note);

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<HttpClient> m_httpClient;
    std::unique_ptr<HttpClient> m_uploadClient;
    std::optional<RsaPublicKey> m_rsaKey;
    std::optional<QString> m_rsaKeyBase;
    std::optional<QString> m_rsaKeyPem;
    std::optional<QString> m_baseUrl;
    std::shared_ptr<const ServerInfo> m_serverInfo;
    std::optional<QString> m_appVersion;
    CredentialSource m_credentialSource;
    std::function<QCoro::Task<bool>()> m_onTokenExpired;
    std::function<std::optional<QString>(const QString &)> m_boundKeyLookup;
    ProbeHooks m_probe;
    std::function<std::optional<QString>()> m_versionSource;
};

} // namespace pm
