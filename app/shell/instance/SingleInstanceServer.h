// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace pm {

/// Keeps one copy of the client running: the first copy listens on a loopback port, a later
/// copy finds it there, sends "show_window" and ends.
class SingleInstanceServer : public QObject, public Service<SingleInstanceServer> {
    Q_OBJECT
    friend class Service<SingleInstanceServer>;

public:
    static constexpr quint16 kDefaultPort = 47832;
    static constexpr auto kShowWindow = "show_window";
    static constexpr int kProbeTimeoutMs = 500;

    /// A copy of its own (tests); the program uses instance().
    explicit SingleInstanceServer(quint16 port, QObject *parent = nullptr);
    ~SingleInstanceServer() override;

    /// The port in use: 47832 unless PELLMAR_SINGLE_INSTANCE_PORT names another. Port 0
    /// (the test suite's setting) probes nobody and listens on a free port, so test
    /// processes running side by side never hand over to each other.
    [[nodiscard]] quint16 port() const { return m_port; }

    /// true: this copy goes on (listening, or without the guarantee when the port could not
    /// be bound); false: another copy runs and has been asked to show its window.
    QCoro::Task<bool> probeOrListen();
    /// Closes the listening socket.
    QCoro::Task<void> dispose();
    [[nodiscard]] bool isListening() const;

    /// What a show request runs; until it is set a request is only logged.
    void setShowAction(std::function<void()> action) { m_onShow = std::move(action); }

signals:
    /// After each recognised show request (whether or not an action was set).
    void showRequested();

private:
    SingleInstanceServer();
    void listen();
    void handleConnection(QTcpSocket *socket);

    quint16 m_port;
    QPointer<QTcpServer> m_server;
    std::function<void()> m_onShow;
};

} // namespace pm
