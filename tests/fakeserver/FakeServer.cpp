// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeServer.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace pm::fake {

namespace {

// Applied while the blank line that ends the headers has not arrived, so a client that keeps
// sending without one cannot grow the buffer without end.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
// Compared with the announced Content-Length, so a larger body is refused before it is collected.
constexpr qsizetype kMaxBodyBytes = 64 * 1024 * 1024;

// A static inside a function is built on first use, so other source files can register during
// their own static initialisation, whatever order they are linked in.
std::vector<FakeServer::Registrar> &registrars()
{
    static std::vector<FakeServer::Registrar> list;
    return list;
}

// Shared by all servers in the process and kept after a server is destroyed, so it can be
// collected at the end of a test.
QStringList &unexpectedRefusals()
{
    static QStringList list;
    return list;
}

// What the client names itself: "Pellmar-Client/<version> (official, <stack>, <os>)", and its
// API test page "Pellmar-Client-API-Debug/<version>".
bool isClientUserAgent(const QByteArray &agent)
{
    // Anchored at both ends, with exactly two comma-separated parts after "official". A tail of
    // "(official, Qt 6, Linux)" matches; "(official, Qt 6)" or one with a further comma does not.
    static const QRegularExpression form(QStringLiteral(
        R"(^(Pellmar-Client/[0-9A-Za-z.+~-]+ \(official, [^,()]+, [^,()]+\)|Pellmar-Client-API-Debug/[0-9A-Za-z.+~-]+)$)"));
    return form.match(QString::fromUtf8(agent)).hasMatch();
}

// Members every sealed request may carry: the credentials and the detailed-error switch.
const QStringList &credentialFields()
{
    static const QStringList fields{QStringLiteral("token"), QStringLiteral("uid"), QStringLiteral("password"),
                                    QStringLiteral("detail_error")};
    return fields;
}

QByteArray reasonPhrase(int status)
{
    // The phrase is informative in HTTP, so an unlisted code gets a filler word that keeps the
    // status line well-formed.
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    default: return "Status";
    }
}

// Accepts TCP connections as server-side TLS sockets and hands them out through the ordinary
// pending queue, so the code that takes them treats HTTP and HTTPS alike.
class TlsListener : public QTcpServer {
public:
    TlsListener(const TestPki &pki, QObject *parent) : QTcpServer(parent), m_pki(pki) {}

protected:
    // Replaces the default, which would create a plain QTcpSocket. An override has to queue the
    // socket itself, or nextPendingConnection would not return it.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_pki.serverCertificate);
        socket->setPrivateKey(m_pki.serverKey);
        socket->setProtocol(QSsl::TlsV1_2OrLater);
        addPendingConnection(socket);
        // Only starts the handshake, which goes on in the event loop. Connection's readyRead then
        // delivers decrypted bytes, so it needs no TLS code.
        socket->startServerEncryption();
    }

private:
    // A reference to the server's certificates, which must stay alive as long as connections are
    // accepted.
    const TestPki &m_pki;
};

} // namespace

// One client connection: reads HTTP/1.1 requests one after another and answers each in turn.
class Connection : public QObject {
public:
    // The connection is a child of its socket, and the socket deletes itself on disconnect, so
    // both go together. Anything that may run later must hold a QPointer to it.
    Connection(FakeServer &server, QTcpSocket *socket, bool tls)
        : QObject(socket), m_server(&server), m_socket(socket), m_tls(tls)
    {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::readMore);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void readMore()
    {
        m_buffer += m_socket->readAll();
        next();
    }

    // Answers with an error and gives up on the connection. m_busy stays set, because after a
    // malformed request the start of the next one cannot be found. write() sends only the head, so
    // the text follows separately.
    void fail(int status, const QByteArray &why)
    {
        m_buffer.clear();
        m_busy = true; // nothing more is read from this connection
        write(Response::text(why, status), true);
        m_socket->write(why);
        m_socket->disconnectFromHost();
    }

    // Takes one complete request from the buffer, or returns and waits for more bytes. Nothing is
    // removed until head and body are both there, so each call parses again from the start. It
    // also runs after each answer, to serve a request already buffered behind it.
    void next()
    {
        // While an answer is outstanding, further requests stay in the buffer, which keeps the
        // answers in request order.
        if (m_busy || !m_server)
            return;
        // A request line starts with a method name; anything else (a TLS hello on the plain
        // port, say) is refused at once, as a real server does.
        if (!m_buffer.isEmpty() && !(m_buffer.front() >= 'A' && m_buffer.front() <= 'Z')) {
            fail(400, "not an HTTP request");
            return;
        }
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > kMaxHeaderBytes)
                fail(413, "headers too large");
            return;
        }
        // Lines are split at the newline alone; trimmed() below removes the carriage return that
        // remains.
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        if (start.size() != 3 || !start.at(2).startsWith("HTTP/1.")) {
            fail(400, "bad request line");
            return;
        }
        Request request;
        request.method = start.at(0);
        request.tls = m_tls;
        request.localPort = m_socket->localPort();
        const QByteArray target = start.at(1);
        const qsizetype q = target.indexOf('?');
        // The query is split off before percent-decoding, so an encoded question mark stays in the
        // path: "/a%3Fb?x=1" gives the path "/a?b" and the query x=1.
        request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(q < 0 ? target : target.left(q)));
        if (q >= 0)
            request.query = QUrlQuery(QString::fromUtf8(target.mid(q + 1)));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Catches both a line without a colon and one with an empty name.
            if (colon <= 0) {
                fail(400, "bad header line");
                return;
            }
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // The end of the body is found from Content-Length alone, so any other framing has to be
        // refused.
        if (!request.header("Transfer-Encoding").isEmpty()) {
            fail(501, "chunked bodies are not supported");
            return;
        }
        // Stays true when the header is absent, which means a body of length 0. It turns false
        // when toLongLong cannot read the text.
        bool ok = true;
        const QByteArray lengthText = request.header("Content-Length");
        const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
        if (!ok || length < 0 || length > kMaxBodyBytes) {
            fail(400, "bad Content-Length");
            return;
        }
        if (length > 0 && m_server->m_requestCut) {
            // The hook is asked once per request, with the head filled in and the body still
            // empty. Its answer is kept while more chunks arrive; a negative one means no cut.
            if (m_cutAt == -2)
                m_cutAt = m_server->m_requestCut(request);
            // The size minus end and the 4 separator bytes is the amount of body received. With
            // end at 200 and 1,228 bytes buffered that is 1,024, so a cut at 1,000 fires. The
            // minimum makes a cut beyond the body fire once the body is complete.
            if (m_cutAt >= 0 && m_buffer.size() - end - 4 >= std::min(m_cutAt, length)) {
                m_busy = true;
                m_socket->abort();
                return;
            }
        }
        // Comes after the cut test, so a cut request is aborted before it can reach the server's
        // log or a handler.
        if (m_buffer.size() < end + 4 + length)
            return;
        // Back to "not asked", so the next request on this connection gets its own decision.
        m_cutAt = -2;
        request.body = m_buffer.mid(end + 4, length);
        // Bytes beyond this request are the start of the next one and must stay.
        m_buffer.remove(0, end + 4 + length);
        const bool close = request.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
        m_busy = true;
        // The answer may come much later, or the handler may restart the server and destroy this
        // connection, so the callbacks check a guarded pointer.
        QPointer<Connection> self(this);
        const bool head = request.method == "HEAD";
        m_server->handle(request, [self, close, head](const Response &response) {
            if (!self)
                return;
            // The connection is cut before even a status line is written.
            if (response.drop) {
                self->m_socket->abort();
                return;
            }
            self->write(response, close);
            self->sendBody(response, head, [self, close] {
                if (!self)
                    return;
                // Cleared only when the body is done; earlier, the head of the next answer could
                // land in the middle of this body.
                self->m_busy = false;
                if (close)
                    self->m_socket->disconnectFromHost();
                else
                    self->next();
            });
        });
    }

    // The body after the head, in pieces as the socket takes them, up to a fault's limit.
    void sendBody(const Response &response, bool head, std::function<void()> done)
    {
        const bool fromFile = !response.bodyFile.isEmpty();
        const qint64 length = fromFile ? response.bodyLength : response.body.size();
        // The number of body bytes that will really be sent. With a length of 1,000, dropAfter 400
        // and stallAfter 600 it becomes 400, and the drop is the fault that takes effect.
        qint64 limit = length;
        if (response.dropAfter >= 0)
            limit = std::min(limit, response.dropAfter);
        if (response.stallAfter >= 0)
            limit = std::min(limit, response.stallAfter);
        // HEAD gets no body, and a whole in-memory body goes out in one write. Files and shortened
        // bodies take the paced path below.
        if (head || (limit == length && !fromFile)) {
            if (!head)
                m_socket->write(response.body);
            done();
            return;
        }
        auto file = std::make_shared<QFile>(response.bodyFile);
        // The head with its Content-Length is already written, so a file that cannot be opened can
        // no longer become an error status; the connection is cut instead.
        if (fromFile && (!file->open(QIODevice::ReadOnly) || !file->seek(response.bodyOffset))) {
            m_socket->abort();
            return;
        }
        // The pump below is copied into the signal connection and also called directly, so
        // progress, file and connection handle are shared between the copies.
        auto sent = std::make_shared<qint64>(0);
        auto pump = std::make_shared<QMetaObject::Connection>();
        // The caller's response may be gone before the last piece is sent, so an in-memory body is
        // kept here. A file needs no such copy.
        const Response r = fromFile ? Response{} : response;
        // Which fault set the limit. When both are equal, cut wins and stall is false.
        const bool cut = response.dropAfter >= 0 && limit == response.dropAfter;
        const bool stall = !cut && response.stallAfter >= 0 && limit == response.stallAfter;
        auto more = [this, file, sent, pump, limit, fromFile, r, cut, stall, length, done] {
            // Tops up the socket while less than 1 MiB is waiting, in pieces of up to 256 KiB, so
            // a large file is not loaded into memory whole.
            while (*sent < limit && m_socket->bytesToWrite() < 1024 * 1024) {
                const qint64 n = std::min<qint64>(256 * 1024, limit - *sent);
                const QByteArray piece = fromFile ? file->read(n) : r.body.mid(*sent, n);
                // The source ended before the promised length, so the connection is cut: the
                // client could not otherwise tell where the body ends.
                if (piece.isEmpty()) {
                    m_socket->abort();
                    return;
                }
                m_socket->write(piece);
                *sent += piece.size();
            }
            // Waits for the next bytesWritten until all is handed over and flushed. A 600 KiB file
            // is queued as 256, 256 and 88 KiB in the first pass and finished once the socket has
            // drained.
            if (*sent < limit || m_socket->bytesToWrite() > 0)
                return;
            // The socket serves later requests too, and their bytesWritten must not run this pump
            // again.
            QObject::disconnect(*pump);
            // A drop point equal to the full length finishes normally. A stall does nothing
            // further: done is not called, m_busy stays set, and the client is left waiting on an
            // open connection.
            if (cut && limit < length) {
                // Not inside the socket's own bytesWritten: aborting a TLS socket there frees it
                // under its backend.
                QMetaObject::invokeMethod(
                    m_socket,
                    [socket = QPointer<QTcpSocket>(m_socket)] {
                        if (socket)
                            socket->abort();
                    },
                    Qt::QueuedConnection);
            } else if (!stall)
                done();
        };
        *pump = connect(m_socket, &QTcpSocket::bytesWritten, this, more);
        // The first run is called by hand, after *pump is set because the pump disconnects through
        // it. With a limit of 0 it waits for the head to be flushed and then finishes.
        more();
    }

    // Writes the status line and headers only. Content-Length is the full length even when a fault
    // will cut the body, so the client can see that bytes are missing.
    void write(const Response &response, bool close)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
            + "\r\n";
        out += "Content-Type: " + response.contentType + "\r\n";
        const qint64 length = response.bodyFile.isEmpty() ? response.body.size() : response.bodyLength;
        out += "Content-Length: " + QByteArray::number(length) + "\r\n";
        for (const auto &[k, v] : response.extraHeaders)
            out += k + ": " + v + "\r\n";
        out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
        out += "\r\n";
        m_socket->write(out);
    }

    // Becomes null if the server is destroyed while a connection is still open; next() then stops
    // taking requests.
    QPointer<FakeServer> m_server;
    QTcpSocket *m_socket;
    bool m_tls;
    // True from the moment a request is accepted until its body is sent, and for good after fail()
    // or a cut.
    bool m_busy = false;
    qint64 m_cutAt = -2; // -2: not asked yet for the request being read
    QByteArray m_buffer;
};

// Names match without regard to case and the first match wins. A missing header and an empty one
// both give an empty result.
QByteArray Request::header(QByteArrayView name) const
{
    for (const auto &[k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

Response Response::text(const QByteArray &body, int status)
{
    Response r;
    r.status = status;
    r.body = body;
    return r;
}

Response Response::json(const Json &body, int status)
{
    Response r;
    r.status = status;
    r.contentType = "application/json";
    r.body = QByteArray::fromStdString(body.dump());
    return r;
}

SecretReply SecretReply::json(const Json &body, int status)
{
    SecretReply r;
    r.text = QByteArray::fromStdString(body.dump());
    r.status = status;
    return r;
}

SecretReply SecretReply::plain(const QByteArray &text, int status)
{
    SecretReply r;
    r.text = text;
    r.status = status;
    return r;
}

// The member error_message is left out when the message is empty, so a client can be tested with
// the code alone.
SecretReply SecretReply::error(const QString &code, const QString &message, int status)
{
    Json body = Json::object();
    body["error"] = code.toStdString();
    if (!message.isEmpty())
        body["error_message"] = message.toStdString();
    return json(body, status);
}

// --- State ---------------------------------------------------------------------------------

qint64 FakeState::addAccount(const QString &username, const QString &password)
{
    const qint64 uid = m_nextUid++;
    Account a;
    a.uid = uid;
    a.username = username;
    a.password = password;
    m_accounts[uid] = a;
    return uid;
}

// The pointer leads into the map and survives the adding of other accounts. It becomes invalid
// when this account is removed or the state is restored, so it should not be kept.
const Account *FakeState::account(qint64 uid) const
{
    const auto it = m_accounts.find(uid);
    return it == m_accounts.end() ? nullptr : &it->second;
}

// An unknown uid is ignored here and in the setters that follow; no account is created by them.
void FakeState::setBanned(qint64 uid, bool banned)
{
    if (const auto it = m_accounts.find(uid); it != m_accounts.end())
        it->second.banned = banned;
}

void FakeState::setRole(qint64 uid, const QString &role)
{
    if (const auto it = m_accounts.find(uid); it != m_accounts.end())
        it->second.role = role;
}

void FakeState::setEmail(qint64 uid, const QString &email)
{
    if (const auto it = m_accounts.find(uid); it != m_accounts.end())
        it->second.email = email;
}

// Tokens already issued stay valid after a password change.
void FakeState::setPassword(qint64 uid, const QString &password)
{
    if (const auto it = m_accounts.find(uid); it != m_accounts.end())
        it->second.password = password;
}

const Account *FakeState::accountByEmail(const QString &email) const
{
    for (const auto &[uid, a] : m_accounts) {
        // The empty test keeps a search without an address from matching accounts that have no
        // email set.
        if (!email.isEmpty() && a.email.compare(email, Qt::CaseInsensitive) == 0)
            return &a;
    }
    return nullptr;
}

QList<qint64> FakeState::accountUids() const
{
    QList<qint64> out;
    for (const auto &[uid, a] : m_accounts)
        out.append(uid);
    return out;
}

// The account's access and refresh tokens go with it, so they later count as unknown. Returns
// false, changing nothing, when the uid does not exist.
bool FakeState::removeAccount(qint64 uid)
{
    if (m_accounts.erase(uid) == 0)
        return false;
    m_tokens.removeIf([uid](const auto &it) { return it.value().uid == uid; });
    m_refreshTokens.removeIf([uid](const auto &it) { return it.value() == uid; });
    return true;
}

const Account *FakeState::accountByName(const QString &username) const
{
    for (const auto &[uid, a] : m_accounts) {
        if (a.username == username)
            return &a;
    }
    return nullptr;
}

// Issues an access and a refresh token that work independently. Each is 24 random bytes, which
// makes 32 URL-safe characters without padding.
TokenGrant FakeState::issueToken(qint64 uid)
{
    ++m_tokensIssued;
    TokenGrant grant;
    grant.token = QString::fromLatin1(
        secureRandom(24).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    grant.refreshToken = QString::fromLatin1(
        secureRandom(24).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // A clock set by the test takes precedence over the system time. The value only informs the
    // client: tokenState goes by the expired flag, so time passing does not expire a token here.
    grant.expiresAt = (m_nowS ? m_nowS() : QDateTime::currentSecsSinceEpoch()) + m_tokenLifetimeS;
    // 30 days, 2,592,000 seconds, as a duration, whereas expiresAt above is a point in time.
    grant.refreshExpiresIn = 30 * 24 * 3600;
    m_tokens.insert(grant.token, TokenInfo{uid, false});
    m_refreshTokens.insert(grant.refreshToken, uid);
    return grant;
}

void FakeState::expireToken(const QString &token)
{
    if (auto it = m_tokens.find(token); it != m_tokens.end())
        it->expired = true;
}

void FakeState::expireAllTokens()
{
    for (auto &t : m_tokens)
        t.expired = true;
}

// A revoked token becomes unknown, not expired, so it gets a different error code. Its refresh
// token keeps working.
bool FakeState::revokeToken(const QString &token) { return m_tokens.remove(token) > 0; }

// Exchanges a refresh token for its uid and uses it up. The caller has to issue new tokens itself.
std::optional<qint64> FakeState::refresh(const QString &refreshToken)
{
    const auto it = m_refreshTokens.find(refreshToken);
    if (it == m_refreshTokens.end()) {
        // Separates a token that was once valid from one that did not exist. Only the former
        // counts as a replay, which dispatch detects by watching the counter.
        if (m_spentRefreshTokens.contains(refreshToken))
            ++m_refreshReplays;
        return std::nullopt;
    }
    const qint64 uid = *it;
    m_refreshTokens.erase(it); // refresh tokens are single use
    m_spentRefreshTokens.insert(refreshToken);
    return uid;
}

FakeState::TokenState FakeState::tokenState(const QString &token, qint64 *uid) const
{
    const auto it = m_tokens.constFind(token);
    if (it == m_tokens.constEnd())
        return TokenState::Unknown;
    // The owner is reported for expired tokens too. For an unknown token the caller's variable is
    // left untouched.
    if (uid)
        *uid = it->uid;
    return it->expired ? TokenState::Expired : TokenState::Valid;
}

// Collects accounts, tokens and the tables in the form restore reads. Tables that are null are
// left out, and the spent refresh tokens and counters are not included.
Json FakeState::save() const
{
    Json accounts = Json::array();
    for (const auto &[uid, a] : m_accounts)
        accounts.push_back({{"uid", uid},
                            {"username", a.username.toStdString()},
                            {"password", a.password.toStdString()},
                            {"banned", a.banned},
                            {"role", a.role.toStdString()},
                            {"email", a.email.toStdString()}});
    Json tokens = Json::object();
    for (auto it = m_tokens.cbegin(); it != m_tokens.cend(); ++it)
        tokens[it.key().toStdString()] = {{"uid", it->uid}, {"expired", it->expired}};
    Json refresh = Json::object();
    for (auto it = m_refreshTokens.cbegin(); it != m_refreshTokens.cend(); ++it)
        refresh[it.key().toStdString()] = *it;
    Json tables = Json::object();
    for (const auto &[name, table] : m_tables)
        if (!table.is_null())
            tables[name.toStdString()] = table;
    return {{"accounts", accounts},
            {"next_uid", m_nextUid},
            {"tokens", tokens},
            {"refresh_tokens", refresh},
            {"tables", tables}};
}

// Parses accounts, tokens and tables into local containers before touching the state, so a bad
// entry among them returns false with the old state intact.
bool FakeState::restore(const Json &saved)
{
    // Accounts are required; tokens, refresh tokens and tables may be absent and are then taken as
    // empty.
    if (!saved.is_object() || !saved.contains("accounts") || !saved["accounts"].is_array())
        return false;
    try {
        std::map<qint64, Account> accounts;
        for (const Json &a : saved["accounts"]) {
            const qint64 uid = a.at("uid").get<qint64>();
            accounts[uid] = Account{uid,
                                    QString::fromStdString(a.at("username").get<std::string>()),
                                    QString::fromStdString(a.at("password").get<std::string>()),
                                    a.value("banned", false),
                                    QString::fromStdString(a.value("role", std::string("user"))),
                                    QString::fromStdString(a.value("email", std::string()))};
        }
        // Bound first: a range over items() of a temporary would outlive it.
        const Json savedTokens = saved.value("tokens", Json::object());
        const Json savedRefresh = saved.value("refresh_tokens", Json::object());
        QHash<QString, TokenInfo> tokens;
        for (const auto &[token, info] : savedTokens.items())
            tokens.insert(QString::fromStdString(token),
                          TokenInfo{info.at("uid").get<qint64>(), info.value("expired", false)});
        QHash<QString, qint64> refresh;
        for (const auto &[token, uid] : savedRefresh.items())
            refresh.insert(QString::fromStdString(token), uid.get<qint64>());
        const Json savedTables = saved.value("tables", Json::object());
        if (!savedTables.is_object())
            return false;
        std::map<QString, Json> tables;
        for (const auto &[name, table] : savedTables.items())
            tables[QString::fromStdString(name)] = table;
        m_accounts = std::move(accounts);
        m_tables = std::move(tables);
        // Without a saved value the current counter is kept.
        m_nextUid = saved.value("next_uid", m_nextUid);
        m_tokens = std::move(tokens);
        m_refreshTokens = std::move(refresh);
    } catch (const Json::exception &) {
        return false;
    }
    return true;
}

// --- Server --------------------------------------------------------------------------------

int FakeServer::addRegistrar(Registrar registrar)
{
    registrars().push_back(registrar);
    return int(registrars().size());
}

FakeServer::FakeServer(QObject *parent)
    : QObject(parent), m_keys(ServerKeyPair::shared()), m_pki(TestPki::shared()),
      m_realtime(std::make_unique<FakeRealtime>(*this))
{
    // Played by this process beside the chat server: the update server and the sign-in platform,
    // whose pages a web view shows (and asks for their icon, as any browser does); the captcha
    // page is the server's own page in a web view, which speaks as the web engine.
    m_outsidePaths = {QStringLiteral("/updates/"),        QStringLiteral("/repo/"),
                      QStringLiteral("/authorize"),       QStringLiteral("/authorize/frame"),
                      QStringLiteral("/api/auth/oauth/"), QStringLiteral("/ticket"),
                      QStringLiteral("/favicon.ico"),     QStringLiteral("/auth/captcha/page")};
    // The members of the sealed requests whose forms the server checks.
    sealFields(QStringLiteral("/auth/login"), {QStringLiteral("uid"), QStringLiteral("password")},
               {QStringLiteral("jwt"), QStringLiteral("device_id"), QStringLiteral("device_name"),
                QStringLiteral("platform")});
    // With no optional list, anything besides this member and the shared credential fields is
    // refused as unknown.
    sealFields(QStringLiteral("/auth/refresh"), {QStringLiteral("refresh_token")});
    sealFields(QStringLiteral("/file/upload_file"), {QStringLiteral("filename"), QStringLiteral("file_b64")});
    sealFields(QStringLiteral("/file/instant_upload"), {QStringLiteral("filename"), QStringLiteral("file_hash")});
    sealFields(QStringLiteral("/file/chunked_upload"),
               {QStringLiteral("filename"), QStringLiteral("chunk_index"), QStringLiteral("chunk_total"),
                QStringLiteral("chunk_data"), QStringLiteral("expected_hash")},
               {QStringLiteral("file_id")});
    // Runs last and in order of registration, so a registrar can add routes or replace the field
    // lists set above.
    for (Registrar r : registrars())
        r(*this);
}

FakeServer::~FakeServer() = default;

// Opens the three loopback ports, for the first start and for a restart alike. Port 0 lets the
// system choose. If any port fails the result is false, and the listeners are replaced by the next
// call.
bool FakeServer::listen(quint16 httpPort, quint16 httpsPort, quint16 tcpPort)
{
    // A start that failed half-way leaves no listener behind for the next try.
    delete m_http;
    delete m_https;
    m_http = new QTcpServer(this);
    m_https = new TlsListener(m_pki, this);
    if (!m_http->listen(QHostAddress::LocalHost, httpPort) || !m_https->listen(QHostAddress::LocalHost, httpsPort)
        || !m_realtime->listen(tcpPort))
        return false;
    // Connected after listen() succeeded; no client is missed, since pending connections are
    // reported from the event loop. The new Connection belongs to its socket and needs no owner
    // here.
    connect(m_http, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_http->nextPendingConnection())
            new Connection(*this, s, false);
    });
    connect(m_https, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_https->nextPendingConnection())
            new Connection(*this, s, true);
    });
    return true;
}

// Writes the CA certificate for clients to trust, opens the ports and fills in the server
// information. False means a file or port problem.
bool FakeServer::start(quint16 httpPort, quint16 httpsPort, quint16 tcpPort)
{
    if (!m_dir.isValid())
        return false;
    m_caPath = m_dir.filePath(QStringLiteral("test-ca.pem"));
    QFile ca(m_caPath);
    if (!ca.open(QIODevice::WriteOnly) || ca.write(m_pki.caCertificate.toPem()) < 0)
        return false;
    // Closing flushes the certificate to disk before any client can connect and want to read it.
    ca.close();
    if (!listen(httpPort, httpsPort, tcpPort))
        return false;

    // Built after listening, because a port given as 0 is known only then. A restart reuses the
    // same ports, so these values stay right.
    m_info = Json::object();
    m_info["server_name"] = "Pellmar Fake Server";
    m_info["port_api"] = m_http->serverPort();
    m_info["port_tcp"] = this->tcpPort();
    m_info["captcha"] = false;
    m_info["captcha_provider"] = "image";
    m_info["email_activate"] = false;
    m_info["allow_register"] = true;
    m_info["legacy_auth_enabled"] = true;
    m_info["jwt_expires_seconds"] = 3600;
    m_info["media_features"] = true;
    m_info["features"] = {{"chat",
                           {{"private_chat", true},
                            {"group_chat", true},
                            {"group_create", true},
                            {"friend_request", true},
                            {"read_receipt", true}}},
                          {"forum", true},
                          {"sticker", true},
                          {"announcement", true},
                          {"presence", true}};
    note(QStringLiteral("listening: http %1, https %2, realtime tcp %3")
             .arg(m_http->serverPort())
             .arg(m_https->serverPort())
             .arg(this->tcpPort()));
    return true;
}

bool FakeServer::restart()
{
    // Read before anything is closed, since the getters return 0 without a listener.
    const quint16 ports[3] = {httpPort(), httpsPort(), tcpPort()};
    // The old listeners and their connections go at once; the objects a moment later, since a
    // test may call this from inside one of their signals.
    for (QTcpServer *old : {m_http, m_https}) {
        if (!old)
            continue;
        old->close();
        // The newConnection handlers use m_http and m_https, which will soon name the new
        // listeners, so a late signal from an old one must not reach them.
        old->disconnect(this);
        // Accepted sockets are children of their listener. Aborting them here ends the connections
        // at once, without waiting for the listener to be deleted.
        for (QTcpSocket *socket : old->findChildren<QTcpSocket *>())
            socket->abort();
        old->deleteLater();
    }
    m_http = nullptr;
    m_https = nullptr;
    // Must come before listen(), as the old listener would otherwise still hold the realtime port.
    m_realtime->stopListening();
    const bool listening = listen(ports[0], ports[1], ports[2]);
    note(QStringLiteral("restarted: %1")
             .arg(listening ? QStringLiteral("listening again") : QStringLiteral("a port is taken")));
    return listening;
}

// Like the next two getters, 0 means that nothing is listening.
quint16 FakeServer::httpPort() const { return m_http ? m_http->serverPort() : 0; }
quint16 FakeServer::httpsPort() const { return m_https ? m_https->serverPort() : 0; }
quint16 FakeServer::tcpPort() const { return m_realtime->port(); }

QString FakeServer::httpUrl(const QString &host) const
{
    return QStringLiteral("http://%1:%2").arg(host).arg(httpPort());
}

QString FakeServer::httpsUrl(const QString &host) const
{
    return QStringLiteral("https://%1:%2").arg(host).arg(httpsPort());
}

// Later envelopes and realtime key exchanges are opened with the new pair, so a client still using
// the old public key gets "invalid envelope". Realtime connections keep the session key they
// already have.
void FakeServer::rotateKey(int bits) { m_keys = ServerKeyPair::generate(bits); }

// A second registration for the same method and path replaces the first, which lets a test
// override a default answer.
void FakeServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    m_routes[{method, path}] = std::move(handler);
}

// Prefixes are tried after the exact routes, in order of registration, and the first match wins. A
// longer prefix must therefore be registered before a shorter one that covers it.
void FakeServer::prefixRoute(const QByteArray &method, const QString &prefix, Handler handler)
{
    m_prefixRoutes.emplace_back(std::make_pair(method, prefix), std::move(handler));
}

bool FakeServer::hasRoute(const QByteArray &method, const QString &path) const
{
    return m_routes.count({method, path}) > 0;
}

// The empty entry in m_routes still has a use: hasRoute reports the path, and a request with
// another method gets 405 instead of 404.
void FakeServer::secretRoute(const QString &path, SecretHandler handler)
{
    // The envelope is opened (and the reply sealed) in dispatch; the stored handler only marks
    // the path, the secret handler sits in a table of its own.
    m_routes[{QByteArray("POST"), path}] = nullptr;
    m_secret[path] = std::move(handler);
}

// Counts every logged request, including refused ones. The query string is not part of the path,
// so different queries count together.
int FakeServer::count(const QString &path) const
{
    return int(
        std::count_if(m_log.begin(), m_log.end(), [&](const LoggedRequest &r) { return r.request.path == path; }));
}

QList<LoggedRequest> FakeServer::requestsTo(const QString &path) const
{
    QList<LoggedRequest> out;
    for (const auto &r : m_log) {
        if (r.request.path == path)
            out.append(r);
    }
    return out;
}

// Finds the account behind a request's credentials, or fills in the refusal to send. A token takes
// precedence: if one is given and fails, the password is not tried. Bans are not looked at here.
Caller FakeServer::authenticate(const Json &inner) const
{
    Caller caller;
    const auto uidIt = inner.find("uid");
    const bool hasUid = uidIt != inner.end() && uidIt->is_number_integer();
    const qint64 uid = hasUid ? uidIt->get<qint64>() : 0;
    if (const auto t = inner.find("token"); t != inner.end() && t->is_string()) {
        qint64 owner = 0;
        switch (m_state.tokenState(QString::fromStdString(t->get<std::string>()), &owner)) {
        case FakeState::TokenState::Unknown:
            caller.refusal = SecretReply::error(QStringLiteral("AUTH_TOKEN_INVALID"), QStringLiteral("invalid token"));
            return caller;
        case FakeState::TokenState::Expired:
            caller.refusal = SecretReply::error(QStringLiteral("AUTH_TOKEN_EXPIRED"), QStringLiteral("token expired"));
            return caller;
        case FakeState::TokenState::Valid: break;
        }
        // A uid beside a token is optional but has to agree: the token of account 5 sent with uid
        // 6 is refused, while the token alone is accepted.
        if (hasUid && uid != owner) {
            caller.refusal = SecretReply::error(QStringLiteral("AUTH_FAILED"), QStringLiteral("token and uid differ"));
            return caller;
        }
        caller.account = m_state.account(owner);
        return caller;
    }
    const auto pw = inner.find("password");
    if (hasUid && pw != inner.end() && pw->is_string()) {
        const Account *a = m_state.account(uid);
        if (a && a->password == QString::fromStdString(pw->get<std::string>())) {
            caller.account = a;
            return caller;
        }
        caller.refusal = SecretReply::error(QStringLiteral("AUTH_FAILED"), QStringLiteral("wrong uid or password"));
        return caller;
    }
    // Reached when there is no token and the uid and password are not both usable, for example
    // with a uid alone.
    caller.refusal = SecretReply::error(QStringLiteral("AUTH_REQUIRED"), QStringLiteral("credentials missing"));
    return caller;
}

void FakeServer::note(const QString &line) { emit logLine(line); }

// Replaces any earlier lists for the path. Required names are also put among the allowed ones, so
// the unknown-field test needs one list.
void FakeServer::sealFields(const QString &path, QStringList required, QStringList optional)
{
    SealedFields fields{required, required + optional};
    m_sealedFields[path] = std::move(fields);
}

// Returns the list and leaves it empty, so each refusal is reported once.
QStringList FakeServer::takeUnexpectedRefusals() { return std::exchange(unexpectedRefusals(), {}); }

// Gives the reason for refusing a request by its headers, or an empty string to let it through.
// The part before the colon is the kind of refusal, which dispatch uses to choose the answer.
QString FakeServer::refusalBeforeHandling(const Request &request) const
{
    // An entry ending in a slash covers everything below it; others match exactly. "/repo/x" is
    // outside through "/repo/", but "/ticket/x" is not covered by "/ticket".
    const bool outside = std::any_of(m_outsidePaths.begin(), m_outsidePaths.end(), [&](const QString &p) {
        return p.endsWith(QLatin1Char('/')) ? request.path.startsWith(p) : request.path == p;
    });
    if (!outside) {
        const QByteArray agent = request.header("User-Agent");
        if (!isClientUserAgent(agent))
            return QStringLiteral("user_agent: ")
                + (agent.isEmpty() ? QStringLiteral("(none)") : QString::fromUtf8(agent));
    }
    if (request.method == "POST" && m_secret.count(request.path)) {
        const QByteArray type = request.header("Content-Type");
        // Parameters and letter case are ignored: "Application/JSON; charset=utf-8" is compared as
        // "application/json".
        const QByteArray media = type.split(';').constFirst().trimmed().toLower();
        if (media != "application/json")
            return QStringLiteral("content_type: ")
                + (type.isEmpty() ? QStringLiteral("(none)") : QString::fromUtf8(type));
    }
    return {};
}

// Checks the decrypted members against the lists for the path; a path without lists passes.
// Unknown names are looked for first, so a misspelt required field is reported as unknown and not
// as missing.
QString FakeServer::refusalOfFields(const QString &path, const Json &inner) const
{
    const auto it = m_sealedFields.find(path);
    if (it == m_sealedFields.end())
        return {};
    for (const auto &member : inner.items()) {
        const QString name = QString::fromStdString(member.key());
        if (!it->second.allowed.contains(name) && !credentialFields().contains(name))
            return QStringLiteral("unknown_field: ") + name;
    }
    for (const QString &name : it->second.required) {
        if (!inner.contains(name.toStdString()))
            return QStringLiteral("missing_field: ") + name;
    }
    return {};
}

void FakeServer::refuse(const Request &request, LoggedRequest &entry, const QString &reason)
{
    entry.refusal = reason;
    recordRefusal(request.method, request.path, reason);
}

// Keeps every refusal for the test to inspect. Those not declared in advance also go to the
// process-wide list.
void FakeServer::recordRefusal(const QByteArray &method, const QString &path, const QString &reason)
{
    Refusal refusal{method, path, reason, false};
    // Declared reasons are prefixes: "user_agent" covers "user_agent: (none)" and every other
    // agent.
    refusal.expected = std::any_of(m_expectedRefusals.begin(), m_expectedRefusals.end(),
                                   [&](const QString &r) { return reason.startsWith(r); });
    m_refusals.append(refusal);
    const QString line = QStringLiteral("refused %1 %2: %3").arg(QString::fromLatin1(method), path, reason);
    if (!refusal.expected)
        unexpectedRefusals().append(line);
    note(line);
}

// The realtime handshake is checked by the same rule as HTTP requests and recorded under the name
// "realtime". Outside strict mode any agent passes.
bool FakeServer::refusesRealtimeAgent(const QByteArray &agent)
{
    if (!m_strict || isClientUserAgent(agent))
        return false;
    recordRefusal("GET", QStringLiteral("realtime"),
                  QStringLiteral("user_agent: ")
                      + (agent.isEmpty() ? QStringLiteral("(none)") : QString::fromUtf8(agent)));
    return true;
}

// Runs a request through dispatch, logs it and then passes on the answer, at once, delayed or not
// at all. The entry is logged before the client can see the answer, so a test that has the reply
// also finds the request.
void FakeServer::handle(const Request &request, std::function<void(const Response &)> respond)
{
    LoggedRequest entry;
    entry.request = request;
    const Response response = dispatch(request, entry);
    entry.status = response.status;
    // The handler has already run on the full body, so shortening affects the log alone. A
    // negative limit keeps everything.
    if (m_loggedBodyLimit >= 0 && entry.request.body.size() > m_loggedBodyLimit) {
        entry.request.body.clear();
        entry.innerText.clear();
        if (entry.inner) {
            for (auto &member : entry.inner->items()) {
                // Only top-level string members are shortened. With a limit of 1,000, a 5,000-byte
                // string is logged as "<5000 bytes>", which still shows its size.
                if (member.value().is_string()
                    && qsizetype(member.value().get_ref<const std::string &>().size()) > m_loggedBodyLimit)
                    member.value() = "<" + std::to_string(member.value().get_ref<const std::string &>().size())
                        + " bytes>";
            }
        }
    }
    m_log.append(entry);
    note(QStringLiteral("%1 %2%3 -> %4%5%6")
             .arg(QString::fromLatin1(request.method), request.path, request.tls ? QStringLiteral(" (tls)") : QString())
             .arg(response.status)
             .arg(entry.envelopeError.isEmpty() ? QString()
                                                : QStringLiteral(" [") + entry.envelopeError + QLatin1Char(']'))
             .arg(entry.refusal.isEmpty() ? QString()
                                          : QStringLiteral(" {refused: ") + entry.refusal + QLatin1Char('}')));
    emit requestHandled(request.path, response.status);
    // Without a call to respond the connection stays busy and open, so the client runs into its
    // own timeout.
    if (response.hang)
        return;
    if (response.delayMs > 0) {
        // The timer is bound to this server, so a pending answer is discarded if the server is
        // destroyed first.
        QTimer::singleShot(response.delayMs, this, [respond, response] { respond(response); });
        return;
    }
    respond(response);
}

// Tries strict header checks, sealed routes, exact routes and prefix routes in that order. It
// fills in the log entry on the way, so a failed request shows how far it got.
Response FakeServer::dispatch(const Request &request, LoggedRequest &entry)
{
    if (m_strict) {
        if (const QString reason = refusalBeforeHandling(request); !reason.isEmpty()) {
            refuse(request, entry, reason);
            const bool agent = reason.startsWith(QStringLiteral("user_agent"));
            // No envelope has been opened yet, so there is no key to seal with and the answer is
            // plain JSON.
            return Response::json({{"success", false}, {"error", agent ? "user_agent" : "content_type"}},
                                  agent ? 403 : 415);
        }
    }
    if (request.method == "POST") {
        if (const auto it = m_secret.find(request.path); it != m_secret.end()) {
            OpenedEnvelope opened;
            try {
                opened = openEnvelope(request.body, m_keys);
            } catch (const std::exception &e) {
                // The exact cause goes to the log alone; the client sees the same text for every
                // broken envelope.
                entry.envelopeError = QString::fromUtf8(e.what());
                return Response::text("invalid envelope", 400);
            }
            entry.innerText = opened.innerText;
            // Exceptions are turned off, so malformed text comes back as a discarded value, which
            // the next test catches together with arrays and plain values.
            const auto inner = Json::parse(opened.innerText.constData(),
                                           opened.innerText.constData() + opened.innerText.size(), nullptr, false);
            if (inner.is_discarded() || !inner.is_object()) {
                entry.envelopeError = QStringLiteral("inner text is not a JSON object");
                return Response::text("invalid envelope", 400);
            }
            // Stored before the remaining checks, so the log shows the decrypted members even when
            // they are refused.
            entry.inner = inner;
            // Every client request carries detail_error: true (after its own fields, unless the
            // caller named it first).
            const auto detail = inner.find("detail_error");
            // Compared as a JSON boolean: the string "true" or the number 1 does not pass.
            if (detail == inner.end() || *detail != true) {
                entry.envelopeError = QStringLiteral("detail_error is missing or not true");
                return Response::text("invalid envelope", 400);
            }
            if (m_strict) {
                if (const QString reason = refusalOfFields(request.path, inner); !reason.isEmpty()) {
                    refuse(request, entry, reason);
                    Response r;
                    r.contentType = "application/json";
                    // Sealed with the key from the request's own envelope, so the client reads it
                    // like any other reply on this path.
                    r.body = sealReply(QByteArray::fromStdString(
                                           Json{{"error", "INVALID_PARAMS"}, {"message", reason.toStdString()}}.dump()),
                                       opened.aesKey);
                    return r;
                }
            }
            const int replaysBefore = m_state.refreshReplays();
            const SecretReply reply = it->second(SecretCall{request, inner, *this, opened.aesKey});
            // The handler may have tried a spent refresh token, seen here as a raised counter.
            // This records the refusal; the reply the handler made is still sent.
            if (m_strict && m_state.refreshReplays() > replaysBefore)
                refuse(request, entry, QStringLiteral("refresh_reused"));
            // A raw reply skips the sealing, so a handler can send a broken or unencrypted answer
            // on a sealed path.
            if (reply.raw)
                return *reply.raw;
            Response r;
            r.status = reply.status;
            r.contentType = "application/json";
            r.body = sealReply(reply.text, opened.aesKey);
            r.delayMs = reply.delayMs;
            return r;
        }
    }
    // An empty handler marks a sealed path and must not be called, hence the second condition.
    if (const auto it = m_routes.find({request.method, request.path}); it != m_routes.end() && it->second)
        return it->second(*this, request);
    for (const auto &[key, handler] : m_prefixRoutes) {
        if (key.first == request.method && request.path.startsWith(key.second))
            return handler(*this, request);
    }
    // Only exact routes are searched, so a path known through a prefix alone gives 404 when the
    // method is wrong.
    const bool otherMethod = std::any_of(m_routes.begin(), m_routes.end(),
                                         [&](const auto &r) { return r.first.second == request.path; });
    return otherMethod ? Response::text("method not allowed", 405) : Response::text("not found", 404);
}

} // namespace pm::fake

// The test harness finds this by name (it does not link the fake server): it hands over, one
// line each, the refusals no test declared.
extern "C" Q_DECL_EXPORT void pm_fake_server_take_unexpected_refusals(void (*sink)(void *, const char *), void *context)
{
    // Taking the list empties it, so a second call reports only newer refusals. The text passed to
    // sink lives just for that call and must be copied if it is kept.
    for (const QString &line : pm::fake::FakeServer::takeUnexpectedRefusals())
        sink(context, line.toUtf8().constData());
}
