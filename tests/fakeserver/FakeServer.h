// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A protocol-faithful stand-in for the chat server, for tests and the demo run: plain HTTP and
// HTTPS on 127.0.0.1 (certificates from a test authority made at start), the encrypted
// envelope on POST paths, a handler table by path, a log of every request, in-memory accounts,
// and the realtime socket (ws and wss on one port, FakeRealtime).

#include "FakeCrypto.h"
#include "FakeRealtime.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace pm::fake {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Request {
    QByteArray method;
    QString path; // without the query
    QUrlQuery query;
    Headers headers;
    QByteArray body;
    bool tls = false;
    quint16 localPort = 0;

    [[nodiscard]] QByteArray header(QByteArrayView name) const;
};

struct Response {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    Headers extraHeaders;
    int delayMs = 0;   // answer after this long (real time)
    bool hang = false; // never answer; the connection stays open
    bool drop = false; // close the connection without an answer
    // A body sent from a file in place of body: bodyLength bytes from bodyOffset, read as it goes.
    QString bodyFile;
    qint64 bodyOffset = 0;
    qint64 bodyLength = 0;
    qint64 dropAfter = -1;  // the connection is cut once this many body bytes went out
    qint64 stallAfter = -1; // sending stops after this many body bytes; the connection stays open

    static Response text(const QByteArray &body, int status = 200);
    static Response json(const Json &body, int status = 200);
};

/// One request as the server saw it; for envelope paths also what was inside.
struct LoggedRequest {
    Request request;
    std::optional<Json> inner; // the opened inner JSON
    QByteArray innerText;      // its exact text
    QString envelopeError;     // why it could not be opened, when it could not
    QString refusal;           // why the strict server refused it, when it did
    int status = 0;
};

/// A request the strict server refused, as the real one would, and why.
struct Refusal {
    QByteArray method;
    QString path;
    QString reason; // "user_agent: ...", "content_type: ...", "unknown_field: x", "missing_field: x", "refresh_reused"
    bool expected = false;
};

struct Account {
    qint64 uid = 0;
    QString username;
    QString password;
    bool banned = false;
    QString role = QStringLiteral("user"); // "user", "admin" or "root"
    QString email;
};

struct TokenGrant {
    QString token;
    QString refreshToken;
    qint64 expiresAt = 0;        // seconds since the epoch
    qint64 refreshExpiresIn = 0; // seconds after expiresAt
};

/// In-memory data the endpoints share. Later endpoints add their own tables here.
class FakeState {
public:
    qint64 addAccount(const QString &username, const QString &password);
    [[nodiscard]] const Account *account(qint64 uid) const;
    [[nodiscard]] const Account *accountByName(const QString &username) const;
    void setBanned(qint64 uid, bool banned);
    void setRole(qint64 uid, const QString &role);
    void setEmail(qint64 uid, const QString &email);
    void setPassword(qint64 uid, const QString &password);
    [[nodiscard]] const Account *accountByEmail(const QString &email) const;
    /// Every account's uid, lowest first.
    [[nodiscard]] QList<qint64> accountUids() const;
    /// Drops the account and the tokens issued to it; false when there was none.
    bool removeAccount(qint64 uid);

    /// Whether a refresh token was used up by an earlier refresh.
    [[nodiscard]] bool refreshSpent(const QString &refreshToken) const
    {
        return m_spentRefreshTokens.contains(refreshToken);
    }

    /// Tokens live this long (seconds, from the state's clock); 3600 unless a test shortens it.
    void setTokenLifetime(qint64 seconds) { m_tokenLifetimeS = seconds; }
    /// The clock tokens are dated by (seconds since the epoch); the wall clock unless replaced.
    void setClock(std::function<qint64()> nowSeconds) { m_nowS = std::move(nowSeconds); }
    TokenGrant issueToken(qint64 uid);
    /// Marks a token (or every token) expired: requests carrying it get the expired-token reply.
    void expireToken(const QString &token);
    void expireAllTokens();
    bool revokeToken(const QString &token);
    [[nodiscard]] std::optional<qint64> refresh(const QString &refreshToken);
    [[nodiscard]] int tokensIssued() const { return m_tokensIssued; }
    /// Refresh requests that carried a refresh token an earlier refresh had already used up.
    [[nodiscard]] int refreshReplays() const { return m_refreshReplays; }

    enum class TokenState { Unknown, Valid, Expired };
    [[nodiscard]] TokenState tokenState(const QString &token, qint64 *uid = nullptr) const;

    /// Free-form tables for endpoints that need a little state of their own.
    Json &table(const QString &name) { return m_tables[name]; }

    /// Accounts, tokens and tables as JSON, and back (a demo server keeps them across runs); false
    /// when the JSON is not a saved state.
    [[nodiscard]] Json save() const;
    bool restore(const Json &saved);

private:
    struct TokenInfo {
        qint64 uid = 0;
        bool expired = false;
    };
    std::map<qint64, Account> m_accounts;
    qint64 m_nextUid = 10001;
    QHash<QString, TokenInfo> m_tokens;
    QHash<QString, qint64> m_refreshTokens;
    QSet<QString> m_spentRefreshTokens;
    int m_tokensIssued = 0;
    int m_refreshReplays = 0;
    qint64 m_tokenLifetimeS = 3600;
    std::function<qint64()> m_nowS;
    std::map<QString, Json> m_tables;
};

class FakeServer;

/// A POST path whose body is an envelope. The handler gets the opened inner JSON and answers a
/// reply text, which the server seals under the request's AES key.
struct SecretCall {
    const Request &request;
    const Json &inner;
    FakeServer &server;
    const QByteArray &aesKey; // the request's key, for replies built by hand
};
struct SecretReply {
    QByteArray text;
    int status = 200;
    int delayMs = 0;
    std::optional<Response> raw; // sent as it is, unsealed (for replies that are not envelopes)

    static SecretReply json(const Json &body, int status = 200);
    static SecretReply plain(const QByteArray &text, int status = 200);
    static SecretReply error(const QString &code, const QString &message = {}, int status = 200);
};

/// Who a request's credentials name, or the error reply to send instead.
struct Caller {
    const Account *account = nullptr;
    std::optional<SecretReply> refusal;
};

class FakeServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<Response(FakeServer &, const Request &)>;
    using SecretHandler = std::function<SecretReply(const SecretCall &)>;

    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    /// Listens on 127.0.0.1; 0 picks a free port. Writes the CA certificate file.
    bool start(quint16 httpPort = 0, quint16 httpsPort = 0, quint16 tcpPort = 0);
    /// Every listener closed and every connection dropped, then listening again on the same
    /// ports; accounts, tokens, tables and script settings are kept.
    bool restart();

    [[nodiscard]] quint16 httpPort() const;
    [[nodiscard]] quint16 httpsPort() const;
    /// The realtime socket: ws:// and wss:// on this one port (a TLS ClientHello is told apart
    /// by its first byte), with the test authority's certificate.
    [[nodiscard]] quint16 tcpPort() const;
    [[nodiscard]] QString httpUrl(const QString &host = QStringLiteral("127.0.0.1")) const;
    [[nodiscard]] QString httpsUrl(const QString &host = QStringLiteral("localhost")) const;
    [[nodiscard]] const QSslCertificate &caCertificate() const { return m_pki.caCertificate; }
    [[nodiscard]] QString caCertificatePath() const { return m_caPath; }

    // --- Keys -------------------------------------------------------------------------------
    [[nodiscard]] QString publicKeyPem() const { return m_keys.publicKeyPem(); }
    [[nodiscard]] const ServerKeyPair &keyPair() const { return m_keys; }
    /// A new envelope key pair, as after a server re-install (a short one for refusal tests).
    void rotateKey(int bits = 2048);
    /// Serves with this key pair from now on (a demo server's saved key).
    void setKeyPair(ServerKeyPair keys) { m_keys = std::move(keys); }

    // --- Handler table ----------------------------------------------------------------------
    /// Adds or replaces the handler of method and path.
    void route(const QByteArray &method, const QString &path, Handler handler);
    /// Adds or replaces an envelope POST path.
    void secretRoute(const QString &path, SecretHandler handler);
    /// Paths starting with prefix (for "/auth/username/" + name and the like).
    void prefixRoute(const QByteArray &method, const QString &prefix, Handler handler);
    [[nodiscard]] bool hasRoute(const QByteArray &method, const QString &path) const;

    /// Checks the credential fields of an opened envelope: a valid token (with a matching uid
    /// when one is given) or uid and password. Expired tokens get the expired-token reply.
    [[nodiscard]] Caller authenticate(const Json &inner) const;

    // --- Strict mode ------------------------------------------------------------------------
    /// On by default: the server refuses what the real one refuses. A request without the
    /// client's User-Agent (403), a sealed request that is not sent as JSON (415) or carries a
    /// member its path does not know or lacks one it needs (INVALID_PARAMS), a refresh token
    /// brought back after it was used. Every refusal is logged with its reason.
    void setStrict(bool strict) { m_strict = strict; }
    [[nodiscard]] bool strict() const { return m_strict; }
    /// A path the chat server itself does not serve (an update or sign-in platform this process
    /// plays too): it asks for no client identity. A path ending in "/" names every path below it.
    void addOutsidePath(const QString &path) { m_outsidePaths.append(path); }
    /// The members a sealed request of path may carry besides the credentials (token, uid,
    /// password, detail_error), and those of them it must carry. Paths without a list take any.
    void sealFields(const QString &path, QStringList required, QStringList optional = {});
    /// A test that means to provoke a refusal declares it first: refusals whose reason begins
    /// with reason count as expected and are not reported to the test harness.
    void expectRefusal(const QString &reason) { m_expectedRefusals.append(reason); }
    [[nodiscard]] const QList<Refusal> &refusals() const { return m_refusals; }
    /// Refusals nobody declared, of every fake server of the process since the last call, one
    /// line each; the test harness fails the running test on any.
    [[nodiscard]] static QStringList takeUnexpectedRefusals();

    // --- Log and state ----------------------------------------------------------------------
    [[nodiscard]] const QList<LoggedRequest> &requests() const { return m_log; }
    [[nodiscard]] int count(const QString &path) const;
    [[nodiscard]] QList<LoggedRequest> requestsTo(const QString &path) const;
    void clearLog() { m_log.clear(); }
    /// Logged bodies longer than this are dropped from the log (the inner JSON keeps its members,
    /// long texts in it shortened), so many large uploads do not fill the memory; -1: keep all.
    void setLoggedBodyLimit(qsizetype bytes) { m_loggedBodyLimit = bytes; }
    /// Asked with the head of every request that has a body: a byte offset in the body at which the
    /// connection is cut before the request is handled, or -1 to let it through.
    using RequestCut = std::function<qint64(const Request &head)>;
    void setRequestCut(RequestCut cut) { m_requestCut = std::move(cut); }
    FakeState &state() { return m_state; }
    [[nodiscard]] const FakeState &state() const { return m_state; }

    /// The /info reply; tests may change members.
    Json &info() { return m_info; }
    /// The realtime socket: scripting, pushing, faults and its log.
    FakeRealtime &realtime() { return *m_realtime; }
    [[nodiscard]] const FakeRealtime &realtime() const { return *m_realtime; }
    [[nodiscard]] int realtimeConnections() const { return m_realtime->acceptedTotal(); }

    /// Registers the built-in endpoint files (each file adds itself with PM_FAKE_ENDPOINTS).
    using Registrar = void (*)(FakeServer &);
    static int addRegistrar(Registrar registrar);

signals:
    void requestHandled(const QString &path, int status);
    void logLine(const QString &line);

private:
    friend class Connection;
    friend class FakeRealtime;
    bool listen(quint16 httpPort, quint16 httpsPort, quint16 tcpPort);
    void handle(const Request &request, std::function<void(const Response &)> respond);
    Response dispatch(const Request &request, LoggedRequest &entry);
    void note(const QString &line);
    /// Why the strict server refuses the request before it is handled, or empty.
    [[nodiscard]] QString refusalBeforeHandling(const Request &request) const;
    [[nodiscard]] QString refusalOfFields(const QString &path, const Json &inner) const;
    void refuse(const Request &request, LoggedRequest &entry, const QString &reason);
    void recordRefusal(const QByteArray &method, const QString &path, const QString &reason);
    /// Whether the strict server refuses a realtime handshake that names itself agent (logged).
    bool refusesRealtimeAgent(const QByteArray &agent);

    ServerKeyPair m_keys;
    TestPki m_pki;
    QTemporaryDir m_dir;
    QString m_caPath;
    QTcpServer *m_http = nullptr;
    QTcpServer *m_https = nullptr;
    std::unique_ptr<FakeRealtime> m_realtime;
    std::map<std::pair<QByteArray, QString>, Handler> m_routes;
    std::vector<std::pair<std::pair<QByteArray, QString>, Handler>> m_prefixRoutes;
    std::map<QString, SecretHandler> m_secret;
    QList<LoggedRequest> m_log;
    qsizetype m_loggedBodyLimit = -1;
    RequestCut m_requestCut;
    FakeState m_state;
    Json m_info;
    bool m_strict = true;
    QStringList m_outsidePaths;
    struct SealedFields {
        QStringList required;
        QStringList allowed;
    };
    std::map<QString, SealedFields> m_sealedFields;
    QStringList m_expectedRefusals;
    QList<Refusal> m_refusals;
};

} // namespace pm::fake

/// Adds a file's endpoints to every fake server: PM_FAKE_ENDPOINTS(auth) { server.secretRoute(...); }
#define PM_FAKE_ENDPOINTS(name)                                                                                        \
    static void pmFakeEndpoints_##name(::pm::fake::FakeServer &server);                                                \
    [[maybe_unused]] static const int pmFakeEndpointsAdded_##name = ::pm::fake::FakeServer::addRegistrar(              \
        &pmFakeEndpoints_##name);                                                                                      \
    static void pmFakeEndpoints_##name(::pm::fake::FakeServer &server)
