// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerListState.h"

#include "core/Detached.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/api/EnvelopeCrypto.h"
#include "services/api/PmApiClient.h"
#include "services/api/authconfig/AuthConfigService.h"
#include "services/api/session/AuthState.h"
#include "services/api/session/RsaKeyStore.h"
#include "services/api/session/RsaKeyTrust.h"
#include "services/api/session/ServerKeyTexts.h"
#include "services/l10n/L10n.h"
#include "services/links/DomainTrust.h"

#include <QHash>
#include <QPointer>

namespace pm {

namespace serverpicker {

bool isValidPort(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    // QChar::isDigit also accepts digits of other scripts, so the second test keeps ASCII only.
    // The loop also stops signs that toInt would take: "+80" fails here.
    for (QChar c : t) {
        if (!c.isDigit() || c.unicode() > 0x7f)
            return false;
    }
    // A run of digits can still be too long for an int. "99999999999" passes the loop, but toInt
    // then reports failure through ok and the port is refused.
    bool ok = false;
    const int port = t.toInt(&ok, 10);
    // Port 0 cannot be connected to; the field's rule text names the range too.
    return ok && port >= 1 && port <= 65535;
}

// Both texts are trimmed first, so " 8080" and "8080" count as the same port. With auto-detection
// off, 8080 in both fields marks both as "same". With it on, the TCP text is ignored altogether,
// since the server will supply that port.
PortErrors validatePorts(const QString &apiPort, const QString &tcpPort, bool autoDetectTcpPort)
{
    const QString api = apiPort.trimmed();
    const QString tcp = tcpPort.trimmed();
    PortErrors e;
    if (!isValidPort(api))
        e.api = QStringLiteral("invalid");
    else if (!autoDetectTcpPort && !api.isEmpty() && !tcp.isEmpty() && tcp == api)
        e.api = QStringLiteral("same");
    if (!autoDetectTcpPort) {
        if (!isValidPort(tcp))
            e.tcp = QStringLiteral("invalid");
        else if (!api.isEmpty() && !tcp.isEmpty() && tcp == api)
            e.tcp = QStringLiteral("same");
    }
    return e;
}

QStringList entryAuthorities(const ServerEntry &entry)
{
    // The same base URL texts the API client builds for the entry.
    const QString address = entry.address.trimmed();
    // A blank address or port takes the default here, so a key for an entry with blank fields is
    // filed under the default host or port and not under an empty name.
    const QString host = address.isEmpty() ? kDefaultServerHost : address;
    const QString port = entry.apiPort.trimmed().isEmpty() ? kDefaultApiPort : entry.apiPort.trimmed();
    QStringList out;
    if (entry.useHttps)
        out.append(PmApiClient::authorityOf(QStringLiteral("https://") + host + QLatin1Char(':') + port));
    const QString plain = PmApiClient::authorityOf(QStringLiteral("http://") + host + QLatin1Char(':') + port);
    // An authority is listed once even if both schemes should yield the same text, so bindKey does
    // not save or remove the same binding twice.
    if (!out.contains(plain))
        out.append(plain);
    return out;
}

bool isValidRsaPublicKeyPem(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    // The parser reports a bad key by throwing. The parsed key itself is not needed, only whether
    // parsing got through.
    try {
        (void)parseRsaPublicKeyPem(text);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// These keys are also the role names of ServerEntryModel and the keys entryFromMap reads. Rename
// one in all three places, or a view's value is silently lost on the way back.
QVariantMap entryToMap(const ServerEntry &e)
{
    return {{QStringLiteral("displayName"), e.displayName},
            {QStringLiteral("address"), e.address},
            {QStringLiteral("apiPort"), e.apiPort},
            {QStringLiteral("tcpPort"), e.tcpPort},
            {QStringLiteral("useHttps"), e.useHttps},
            {QStringLiteral("tryWss"), e.tryWss},
            {QStringLiteral("autoDetectTcpPort"), e.autoDetectTcpPort}};
}

ServerEntry entryFromMap(const QVariantMap &m)
{
    ServerEntry e;
    e.displayName = m.value(QStringLiteral("displayName")).toString();
    e.address = m.value(QStringLiteral("address")).toString();
    e.apiPort = m.value(QStringLiteral("apiPort")).toString();
    e.tcpPort = m.value(QStringLiteral("tcpPort")).toString();
    e.useHttps = m.value(QStringLiteral("useHttps")).toBool();
    e.tryWss = m.value(QStringLiteral("tryWss")).toBool();
    // A map without this key means auto-detection is on. The other fields fall back to an empty
    // text or false when their key is absent.
    e.autoDetectTcpPort = m.value(QStringLiteral("autoDetectTcpPort"), true).toBool();
    return e;
}

} // namespace serverpicker

namespace {

platform::PreferencesChannel *preferences()
{
    return platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
}

// The picker's labels and messages.
const LocalizedText kTexts[] = {
    {"invalidPort", "Port must be an integer between 1 and 65535", "端口需为1到65535间的整数",
     "端口須為 1 至 65535 間之整數"},
    {"samePorts", "Ports cannot be the same", "端口不能重复", "端口不可複"},
    {"invalidKey", "Invalid RSA public key (PEM format)", "无效的 RSA 公钥（PEM 格式）", "無效之 RSA 公鑰（PEM 格式）"},
    {"weakKey", "The key must be an RSA key of at least 2048 bits", "密钥须为至少 2048 位的 RSA 密钥",
     "密鑰須為至少 2048 位之 RSA 密鑰"},
    {"selectServer", "Select Server", "选择服务器", "擇服器"},
    {"addServer", "Add Server", "添加服务器", "添服器"},
    {"editServer", "Edit Server", "编辑服务器", "纂服器"},
    {"deleteServer", "Delete Server", "删除服务器", "刪服器"},
    {"cancel", "Cancel", "取消", "罷"},
    {"add", "Add", "添加", "添"},
    {"save", "Save", "保存", "存"},
    {"displayName", "Display Name", "显示名称", "顯名"},
    {"displayNameHint", "e.g., PELLMAR Server", "例如：PELLMAR 服务器", "如：PELLMAR 服器"},
    {"address", "Server Address", "服务器地址", "服器之址"},
    {"hintPrefix", "e.g., ", "例如：", "如："},
    {"apiPort", "API Port", "API 端口", "API 端口"},
    {"tcpPort", "TCP Port", "TCP 端口", "TCP 端口"},
    {"autoDetect", "Auto-detect TCP Port", "自动检测 TCP 端口", "自察 TCP 端口"},
    {"autoDetectOn", "Fetch the TCP port from the server automatically", "自动从服务器获取 TCP 端口",
     "自服器取 TCP 端口"},
    {"https", "HTTPS", "HTTPS", "HTTPS"},
    {"httpsOn", "Try encrypted connection (falls back to HTTP)", "尝试加密连接（失败时回退到 HTTP）",
     "試加密之連（不成則退至 HTTP）"},
    {"httpsOff", "Use unencrypted connection", "使用未加密连接", "用未加密之連"},
    {"wss", "WSS", "WSS", "WSS"},
    {"wssOn", "Try secure WebSocket (falls back to WS)", "尝试安全 WebSocket（失败时回退到 WS）",
     "試安全 WebSocket（不成則退至 WS）"},
    {"wssOff", "Use unencrypted WebSocket", "使用未加密 WebSocket", "用未加密之 WebSocket"},
    {"keyLabel", "RSA Public Key (PEM)", "RSA 公钥（PEM）", "RSA 公鑰（PEM）"},
    {"keyHelp",
     "Paste the server RSA public key (optional). Once bound, the client uses this key for encrypted communication "
     "and no longer fetches it from the server.",
     "粘贴服务器 RSA 公钥（可选）。绑定后，客户端将使用此密钥进行加密通信，不再从服务器获取。",
     "貼服器之 RSA 公鑰（可略）。既綁，客端以此鑰加密通信，不復自服器取之。"},
    // The reachability mark of the server card.
    {"probeLoading", "Checking the server…", "正在检查服务器…", "方察服器…"},
    {"probeConnected", "Server reachable", "服务器可连接", "服器可達"},
    {"probeFailed", "Unreachable", "无法连接", "不可達"},
    {"probeFailedHint", "The server does not answer. Check its address and your network.",
     "服务器没有响应，请检查地址和网络。", "服器無應，請察其址與網絡。"},
};

} // namespace

// Each role reads straight from the entry, so a row shows exactly what showEntries, add or edit
// last put into the model.
ServerEntryModel::ServerEntryModel(QObject *parent)
    : RecordListModel(
        {
            {DisplayNameRole, "displayName", [](const ServerEntry &e) { return QVariant(e.displayName); }},
            {AddressRole, "address", [](const ServerEntry &e) { return QVariant(e.address); }},
            {ApiPortRole, "apiPort", [](const ServerEntry &e) { return QVariant(e.apiPort); }},
            {TcpPortRole, "tcpPort", [](const ServerEntry &e) { return QVariant(e.tcpPort); }},
            {UseHttpsRole, "useHttps", [](const ServerEntry &e) { return QVariant(e.useHttps); }},
            {TryWssRole, "tryWss", [](const ServerEntry &e) { return QVariant(e.tryWss); }},
            {AutoDetectTcpPortRole, "autoDetectTcpPort",
             [](const ServerEntry &e) { return QVariant(e.autoDetectTcpPort); }},
        },
        {}, parent)
{}

// The built-in list fills the rows from the start, so the views have entries before start() has
// read the stored ones. Loading stays true until loadServers replaces them.
ServerListState::ServerListState(QObject *parent) : QObject(parent), m_servers(builtInServerList()), m_rows(this)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &ServerListState::textsChanged);
    showEntries();
}

ServerListState::~ServerListState() = default;

QString ServerListState::selectedName() const
{
    // The index and the list change in separate steps, so the range is checked here and an index
    // outside the list gives an empty name.
    if (m_selectedIndex < 0 || m_selectedIndex >= m_servers.size())
        return {};
    return m_servers.at(m_selectedIndex).displayName;
}

// The key's fingerprint label is the key prompts' own.
QString ServerListState::text(const QString &key) const { return lookupText({kTexts, serverKeyTexts()}, key); }

QVariantMap ServerListState::texts() const { return L10n::instance().texts({kTexts, serverKeyTexts()}); }

// Turns the codes of validatePorts into messages in the window's language. Both keys are present
// in the result, with an empty text for a field without an error, so a view can bind them without
// testing for them.
QVariantMap ServerListState::portErrors(const QString &apiPort, const QString &tcpPort, bool autoDetect) const
{
    const auto errors = serverpicker::validatePorts(apiPort, tcpPort, autoDetect);
    auto message = [this](const QString &code) {
        if (code == QLatin1String("invalid"))
            return text(QStringLiteral("invalidPort"));
        if (code == QLatin1String("same"))
            return text(QStringLiteral("samePorts"));
        return QString();
    };
    return {{QStringLiteral("api"), message(errors.api)}, {QStringLiteral("tcp"), message(errors.tcp)}};
}

// Parses the key again where isValidRsaPublicKeyPem only says yes or no, because the kind of
// exception decides the message. Handlers are tried in order, so the one for a rejected key has to
// stay ahead of the general one.
QString ServerListState::keyError(const QString &text) const
{
    if (text.trimmed().isEmpty())
        return {};
    try {
        (void)parseRsaPublicKeyPem(text);
        return {};
    } catch (const RsaKeyRejected &) {
        // The parameter hides the method of the same name, hence this->.
        return this->text(QStringLiteral("weakKey"));
    } catch (const std::exception &) {
        return this->text(QStringLiteral("invalidKey"));
    }
}

QString ServerListState::keyFingerprint(const QString &text) const
{
    if (text.trimmed().isEmpty() || !serverpicker::isValidRsaPublicKeyPem(text))
        return {};
    // The namespace is needed: without it the name would find this method and not the free
    // function.
    return pm::keyFingerprint(text);
}

// Tries the authorities in the order of entryAuthorities, and the first one with a non-blank key
// wins. For an entry with HTTPS on, a key saved under the HTTPS authority is therefore returned
// before one under HTTP.
QString ServerListState::boundKeyFor(const QVariantMap &entry) const
{
    auto &store = RsaKeyStore::instance();
    for (const QString &authority : serverpicker::entryAuthorities(serverpicker::entryFromMap(entry))) {
        const std::optional<QString> saved = store.getSaved(authority);
        if (saved && !saved->trimmed().isEmpty())
            return normalizePem(*saved);
    }
    return {};
}

// --- Operations ----------------------------------------------------------------------------

void ServerListState::start()
{
    if (m_started)
        return;
    // Set before the load begins, so a second call from a view cannot load the list again and
    // overwrite changes made since.
    m_started = true;
    runDetached(loadServers(), QStringLiteral("ServerListState.loadServers"));
}

// The views' changes show in the rows at once; the entries follow when the operation is done.
void ServerListState::select(int index) { runDetached(selectServer(index), QStringLiteral("ServerListState.select")); }
void ServerListState::add(const QVariantMap &entry, const QString &keyText)
{
    const ServerEntry e = serverpicker::entryFromMap(entry);
    // Only the rows get the entry here. m_servers receives it in addServer, after the key is bound
    // and any sign-out is done, and showEntries then sets the rows from that list.
    m_rows.appendRecords({e});
    runDetached(addServer(e, keyText), QStringLiteral("ServerListState.addServer"));
}
void ServerListState::edit(int index, const QVariantMap &entry, const QString &keyText)
{
    const ServerEntry e = serverpicker::entryFromMap(entry);
    // The row changes ahead of m_servers. If editServer finds the index out of range, its
    // showEntries puts the old rows back.
    m_rows.replaceRecord(index, e);
    runDetached(editServer(index, e, keyText), QStringLiteral("ServerListState.editServer"));
}
void ServerListState::remove(int index)
{
    // Counts the rows, not m_servers, because the rows run ahead. With two entries, a second quick
    // remove sees one row and stops, even while the first still waits for its sign-out.
    if (m_rows.count() <= 1)
        return;
    m_rows.removeRecord(index);
    runDetached(deleteServer(index), QStringLiteral("ServerListState.deleteServer"));
}

QCoro::Task<void> ServerListState::loadServers()
{
    const StoredServers stored = serverstore::load(preferences());
    m_servers = stored.entries;
    m_selectedIndex = stored.selectedIndex;
    // Cleared before changed() is sent and before the probe is awaited, so the views show the list
    // at once and do not wait for the server to answer.
    m_loading = false;
    showEntries();
    emit changed();
    co_await probeSelected();
}

// Each call takes a new generation number, and only the newest may write the status. If probe 1 is
// still waiting when a switch starts probe 2, the counter is 2, so the late answer of probe 1 is
// dropped and cannot mark the new server with the old one's result.
QCoro::Task<void> ServerListState::probeSelected()
{
    QPointer self(this);
    const qint64 g = ++m_probeGeneration;
    m_probeStatus = Loading;
    emit changed();
    // A copy, so the list may change while the probe waits. It stays empty when the selection lies
    // outside the list.
    std::optional<ServerEntry> entry;
    if (m_selectedIndex >= 0 && m_selectedIndex < m_servers.size())
        entry = m_servers.at(m_selectedIndex);
    const bool reachable = co_await PmApiClient::instance().probeServerEntry(entry);
    if (!self || m_probeGeneration != g)
        co_return; // overtaken by a newer probe, or the screen closed
    m_probeStatus = reachable ? Connected : Failed;
    emit changed();
}

// A failed write is logged and returned, but nothing is rolled back: the list in memory stays as
// changed. The operations here go on regardless of the result.
bool ServerListState::saveServers()
{
    const bool ok = serverstore::save(preferences(), m_servers, m_selectedIndex);
    if (!ok)
        appLogger().warning(QStringLiteral("ServerListState.saveServers failed"));
    return ok;
}

QCoro::Task<void> ServerListState::signOutIfSignedIn()
{
    // A uid alone is a session: signing out before the switch keeps its credentials (token or
    // password) from being sent to the next server.
    auto &auth = AuthState::instance();
    if (!auth.uid())
        co_return;
    appLogger().info(QStringLiteral("ServerListState: signing out before the server changes"));
    co_await auth.logout();
}

// The common end of each switch; callers must have set m_servers and m_selectedIndex first. The
// selection is stored and the cached server state dropped before the requests start, so they do
// not begin with what was cached for the previous server. serverChanged comes last, so its
// listeners reload after both steps.
void ServerListState::runSwitchSteps()
{
    saveServers();
    PmApiClient::instance().clearCachedServerState();
    runDetached(ServerBrandingService::instance().refresh(), QStringLiteral("ServerBrandingService.refresh"));
    runDetached(probeSelected(), QStringLiteral("ServerListState.probeSelected"));
    runDetached(DomainTrust::instance().refreshServerHost(), QStringLiteral("DomainTrust.refreshServerHost"));
    emit serverChanged();
}

QCoro::Task<void> ServerListState::selectServer(int index)
{
    if (index < 0 || index >= m_servers.size())
        co_return;
    // The screen can close during a wait and destroy this object. The pointer then turns null, so
    // it is tested after each co_await before a member is touched.
    QPointer self(this);
    co_await signOutIfSignedIn();
    if (!self)
        co_return;
    // The index moves only after the sign-out, so the logout still runs while the old server is
    // the stored selection; runSwitchSteps stores the new one.
    m_selectedIndex = index;
    emit changed();
    runSwitchSteps();
}

QCoro::Task<void> ServerListState::addServer(ServerEntry entry, QString keyText)
{
    QPointer self(this);
    // A blank address would resolve to the default host in entryAuthorities, so a key typed
    // without an address is not bound at all. A blank key also binds nothing, which leaves a key
    // already saved for the same server in place.
    if (!keyText.trimmed().isEmpty() && !entry.address.trimmed().isEmpty())
        co_await bindKey(entry, keyText, false);
    if (!self)
        co_return;
    co_await signOutIfSignedIn();
    if (!self)
        co_return;
    m_servers.append(entry);
    // The new entry is last and becomes the selection: with three entries before, it gets index 3.
    m_selectedIndex = int(m_servers.size()) - 1;
    showEntries();
    emit changed();
    runSwitchSteps();
}

// A blank key text means unbind. The old entry must be cleared as well as the new one: if the edit
// switches HTTPS off, the new entry yields only the HTTP authority, and the HTTPS binding would
// stay behind. This has to happen before m_servers[index] is overwritten, as the old address and
// port are read from there.
QCoro::Task<void> ServerListState::editServer(int index, ServerEntry entry, QString keyText)
{
    if (index < 0 || index >= m_servers.size()) {
        showEntries(); // a change a view showed ahead of it is undone
        co_return;
    }
    QPointer self(this);
    if (keyText.trimmed().isEmpty()) // the binding goes under the switches it was made with too
        co_await bindKey(m_servers.at(index), keyText, true);
    if (!self)
        co_return;
    co_await bindKey(entry, keyText, true);
    if (!self)
        co_return;
    // Read once, so the sign-out and the switch steps below depend on the same answer, even if the
    // selection moves during the wait.
    const bool selected = index == m_selectedIndex;
    if (selected) {
        co_await signOutIfSignedIn();
        if (!self)
            co_return;
    }
    m_servers[index] = entry;
    showEntries();
    emit changed();
    if (selected) {
        runSwitchSteps();
    } else {
        // The selected server is unchanged here, so the session, the cached state and the probe
        // result stay valid; only the list is stored and announced.
        saveServers();
        runDetached(DomainTrust::instance().refreshServerHost(), QStringLiteral("DomainTrust.refreshServerHost"));
        emit serverChanged();
    }
}

QCoro::Task<void> ServerListState::deleteServer(int index)
{
    // At least one entry must remain. A refused delete sets the rows again, since remove() has
    // already taken the row out of the view.
    if (m_servers.size() <= 1 || index < 0 || index >= m_servers.size()) {
        showEntries();
        co_return;
    }
    QPointer self(this);
    // Removing the selected entry selects another server: that is a switch like any other.
    if (index == m_selectedIndex) {
        co_await signOutIfSignedIn();
        if (!self)
            co_return;
    }
    m_servers.removeAt(index);
    // Entries after the removed one move up by one. With the selection at 2, removing index 0
    // makes it 1, which is still the same server.
    if (index < m_selectedIndex)
        --m_selectedIndex;
    // Removing the selected entry selects the one that takes its place, or the new last one: with
    // three entries and index 2 selected and removed, the selection becomes 1.
    if (m_selectedIndex >= m_servers.size())
        m_selectedIndex = int(m_servers.size()) - 1;
    showEntries();
    emit changed();
    runSwitchSteps();
}

// Takes its arguments by value, because a caller passes an element of m_servers and the coroutine
// must keep its own copy while it waits. It uses no member of this object, so it needs no check
// that the object still exists.
QCoro::Task<void> ServerListState::bindKey(ServerEntry entry, QString keyText, bool removeWhenEmpty)
{
    auto &store = RsaKeyStore::instance();
    const QStringList authorities = serverpicker::entryAuthorities(entry);
    const QString key = keyText.trimmed();
    if (key.isEmpty()) {
        if (!removeWhenEmpty)
            co_return;
        for (const QString &authority : authorities)
            co_await store.removeKey(authority);
        co_return;
    }
    // Saved under each authority, so the key is found both over HTTPS and after a fallback to
    // HTTP.
    for (const QString &authority : authorities)
        co_await store.saveKey(key, authority);
}

} // namespace pm
