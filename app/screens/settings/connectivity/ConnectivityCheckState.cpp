// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConnectivityCheckState.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/l10n/L10n.h"
#include "services/realtime/OneShot.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUrl>

namespace pm {

namespace {

const LocalizedText kTexts[] = {
    {"title", "Connectivity self-check", "连通性自检", "連通性自檢"},
    {"hint", "Test server and configured IP endpoints", "测试服务器和已配置的 IP 节点", "測試服務器和已配置之 IP 節點"},
    {"failed", "Connection failed", "连接失败", "連接未成"},
    {"back", "Back", "返回", "返"},
};

QString failedText() { return lookupText(kTexts, QStringLiteral("failed"), L10n::instance().language()); }

QString targetText(const ProbeTarget &target)
{
    const QString host = target.host.contains(u':') ? u'[' + target.host + u']' : target.host;
    return host + u':' + QString::number(target.port);
}

} // namespace

QString elapsedText(qint64 elapsedUs)
{
    return QString::number(std::max<qint64>(0, elapsedUs) / 1000) + QStringLiteral(" ms");
}

QList<ProbeTarget> connectivityTargets(const QString &baseUrl, const QList<IpOverrideEntry> &entries)
{
    const QUrl base(baseUrl.trimmed(), QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty())
        return {};
    const int fallback = base.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    const quint16 basePort = quint16(base.port(fallback));
    QList<ProbeTarget> targets{{base.host(), basePort}};
    for (const IpOverrideEntry &entry : entries) {
        const QString ip = entry.ip.trimmed();
        if (ip.isEmpty())
            continue;
        // An entry that names its own port is reached there, as the override connects to it.
        const bool ownPort = entry.port && *entry.port > 0 && *entry.port <= 65535;
        const ProbeTarget target{ip, ownPort ? quint16(*entry.port) : basePort};
        if (!targets.contains(target))
            targets.append(target);
    }
    return targets;
}

ConnectivityResultModel::ConnectivityResultModel(QObject *parent)
    : RecordListModel(
        {{TargetRole, "target", [](const ConnectivityProbeResult &r) { return QVariant(r.target); }},
         {ReachableRole, "reachable", [](const ConnectivityProbeResult &r) { return QVariant(r.reachable); }},
         {DetailRole, "detail",
          [](const ConnectivityProbeResult &r) {
              return QVariant(r.reachable ? elapsedText(r.elapsedUs) : failedText());
          }}},
        {}, parent)
{}

ConnectivityPorts ConnectivityPorts::live()
{
    return {[] { return PmApiClient::instance().baseUrl(); }, [] { return IpOverrideStore::instance().loadEntries(); }};
}

ConnectivityCheckState::ConnectivityCheckState(QObject *parent)
    : ConnectivityCheckState(ConnectivityPorts::live(), parent)
{}

ConnectivityCheckState::ConnectivityCheckState(ConnectivityPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports))
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &ConnectivityCheckState::textsChanged);
}

ConnectivityCheckState::~ConnectivityCheckState()
{
    *m_alive = false;
    if (m_cancel)
        m_cancel();
    if (m_socket)
        m_socket->abort();
}

QVariantMap ConnectivityCheckState::texts() const { return L10n::instance().texts(kTexts); }

void ConnectivityCheckState::setRunning(bool on)
{
    if (m_running == on)
        return;
    m_running = on;
    emit runningChanged();
}

void ConnectivityCheckState::run() { runDetached(runCheck(), QStringLiteral("ConnectivityCheckPage.run")); }

QCoro::Task<void> ConnectivityCheckState::runCheck()
{
    if (m_running)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    setRunning(true);
    QList<ProbeTarget> targets;
    try {
        QString base;
        if (m_ports.baseUrl) {
            QCoro::Task<QString> reading = m_ports.baseUrl();
            base = co_await std::move(reading);
        }
        if (!*alive)
            co_return;
        targets = connectivityTargets(base,
                                      m_ports.overrideEntries ? m_ports.overrideEntries() : QList<IpOverrideEntry>());
    } catch (...) {
        appLogger().warning(QStringLiteral("ConnectivityCheckPage.run: no server address"), currentFailureText());
        if (!*alive)
            co_return;
    }
    QList<ConnectivityProbeResult> results;
    for (const ProbeTarget &target : targets) {
        const ConnectivityProbeResult result = co_await probe(target, alive);
        if (!*alive)
            co_return;
        results.append(result);
    }
    m_results.setRows(results);
    setRunning(false);
}

QCoro::Task<ConnectivityProbeResult> ConnectivityCheckState::probe(ProbeTarget target, std::shared_ptr<bool> alive)
{
    ConnectivityProbeResult result{targetText(target), false, 0};
    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    const realtime::OneShot<bool> done;
    connect(socket, &QTcpSocket::connected, socket, [done] { done.complete(true); });
    connect(socket, &QTcpSocket::errorOccurred, socket, [done] { done.complete(false); });
    Timer::singleShot(kConnectTimeoutMs, socket, [done] { done.complete(false); });
    m_cancel = [done] { done.complete(false); };
    QElapsedTimer watch;
    watch.start();
    socket->connectToHost(target.host, target.port);
    const bool opened = co_await done.wait();
    result.elapsedUs = watch.nsecsElapsed() / 1000;
    result.reachable = opened;
    // A page gone meanwhile took the socket with it.
    if (!*alive)
        co_return result;
    m_cancel = {};
    socket->abort();
    socket->deleteLater();
    co_return result;
}

} // namespace pm
