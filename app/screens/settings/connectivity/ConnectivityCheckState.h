// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "services/api/IpOverride.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace pm {

/// One address the self-check tried.
struct ConnectivityProbeResult {
    QString target; // host or IP, with the port tried
    bool reachable = false;
    qint64 elapsedUs = 0;
};

/// One address to try and the port to try it on.
struct ProbeTarget {
    QString host;
    quint16 port = 0;
    friend bool operator==(const ProbeTarget &, const ProbeTarget &) = default;
};

/// The targets of a self-check, in order and without repeats: the base address's host on its
/// port (443 for https and 80 otherwise when it names none), then each override entry's IP on
/// the entry's own port when it names one, else on the base's. Empty for a base that does not parse.
[[nodiscard]] QList<ProbeTarget> connectivityTargets(const QString &baseUrl, const QList<IpOverrideEntry> &entries);
/// "12 ms" for 12.9 ms: whole milliseconds, rounded down.
[[nodiscard]] QString elapsedText(qint64 elapsedUs);

class ConnectivityResultModel : public RecordListModel<ConnectivityProbeResult> {
public:
    enum Role { TargetRole = Qt::UserRole + 1, ReachableRole, DetailRole };
    explicit ConnectivityResultModel(QObject *parent = nullptr);
};

/// What the self-check reaches; the defaults are the API client and the override store.
struct ConnectivityPorts {
    std::function<QCoro::Task<QString>()> baseUrl;
    std::function<QList<IpOverrideEntry>()> overrideEntries;
    [[nodiscard]] static ConnectivityPorts live();
};

/// The connectivity self-check page: tries a TCP connection to the server and to each override
/// address, one after the other with a 5 s limit each, and lists how long each took. One run at
/// a time; the page going away ends the attempt under way and drops the run.
class ConnectivityCheckState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    /// target, reachable, detail ("<n> ms" or "Connection failed").
    Q_PROPERTY(pm::ListModelBase *results READ results CONSTANT)

public:
    static constexpr int kConnectTimeoutMs = 5000;

    explicit ConnectivityCheckState(QObject *parent = nullptr);
    explicit ConnectivityCheckState(ConnectivityPorts ports, QObject *parent = nullptr);
    ~ConnectivityCheckState() override;

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] ConnectivityResultModel *results() { return &m_results; }

    Q_INVOKABLE void run();
    /// One run; nothing while another runs.
    QCoro::Task<void> runCheck();

signals:
    void textsChanged();
    void runningChanged();

private:
    QCoro::Task<ConnectivityProbeResult> probe(ProbeTarget target, std::shared_ptr<bool> alive);
    void setRunning(bool on);

    ConnectivityPorts m_ports;
    ConnectivityResultModel m_results;
    bool m_running = false;
    QPointer<QTcpSocket> m_socket;
    std::function<void()> m_cancel;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pm
