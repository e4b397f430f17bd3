// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLockFile;
class QTcpServer;
class QTcpSocket;

namespace pm {

class LoopbackLimits;

/// Keeps one copy of the client running per user and profile: the first copy listens on a
/// loopback port, a later copy finds it there, asks it to show its window and ends.
///
/// Only a copy of the same profile is handed over to. Both sides hold a random secret kept
/// owner-only in the profile folder, and each proves it knows the secret without sending it:
///   later copy  -> "pellmar_hello <nonce>\n"
///   listener    -> "pellmar_proof <HMAC(secret, "listener:" nonce)>\n"
///   later copy  -> "show_window <HMAC(secret, "show_window:" nonce)>\n"
/// A listener that does not answer with the right proof is not ours: this copy starts normally.
/// A peer of the older protocol (a bare "show_window" without reply) is never handed over to.
class SingleInstanceServer : public QObject, public Service<SingleInstanceServer> {
    Q_OBJECT
    friend class Service<SingleInstanceServer>;

public:
    static constexpr quint16 kDefaultPort = 47832;
    /// Profiles other than the default one (PELLMAR_HOME, --home) listen on a port of this range,
    /// derived from the profile folder, so each keeps its own guarantee.
    static constexpr quint16 kProfilePortFirst = 47833;
    static constexpr quint16 kProfilePortCount = 1000;
    static constexpr auto kShowWindow = "show_window";
    static constexpr int kProbeTimeoutMs = 500;
    /// How long a listener may take to prove itself.
    static constexpr int kProofTimeoutMs = 2000;
    static constexpr auto kSecretFileName = "single_instance.key";
    // The copy that runs on a profile holds "<secret file>.lock" for its whole life: it decides, not the port.
    /// Other local users reach the port too: what they may hold of it.
    static constexpr int kMaxConnections = 8;
    static constexpr int kMaxConnectionsPerPeer = 4;
    static constexpr int kIdleMs = 3000;         // a connection that sends nothing is dropped
    static constexpr int kConversationMs = 5000; // the whole hand-over, which takes a few milliseconds

    /// A copy of its own (tests); the program uses instance(). An empty secretFile means the
    /// profile's own (kSecretFileName in the profile folder).
    explicit SingleInstanceServer(quint16 port, QString secretFile = {}, QObject *parent = nullptr);
    ~SingleInstanceServer() override;

    /// The port of a profile: PELLMAR_SINGLE_INSTANCE_PORT when set, 47832 for the default profile
    /// (no home folder), else one derived from the home folder. Port 0 (the test suite's setting)
    /// probes nobody and listens on a free port, so test processes never hand over to each other.
    [[nodiscard]] static quint16 portForProfile(const QString &homeDir);
    [[nodiscard]] quint16 port() const { return m_port; }

    /// true: this copy goes on (listening, or holding the profile without a listener when the port
    /// could not be bound); false: another copy of this profile runs, and has been asked to show its
    /// window or, when it cannot be reached, is left alone (this copy says so and must end).
    QCoro::Task<bool> probeOrListen();
    /// Closes the listening socket.
    QCoro::Task<void> dispose();
    [[nodiscard]] bool isListening() const;
    /// Connections open on the listener now, and refused since it started.
    [[nodiscard]] int openConnections() const;
    [[nodiscard]] int refusedConnections() const;

signals:
    /// After each recognised show request; until something listens it is only logged.
    void showRequested();

private:
    SingleInstanceServer();
    QCoro::Task<bool> handOver(QTcpSocket &probe);
    void listen();
    void handleConnection(QTcpSocket *socket);
    /// false: the conversation is over and the connection closes.
    bool handleLine(QTcpSocket *socket, const QByteArray &line, QByteArray &nonce);
    [[nodiscard]] QByteArray tag(const char *label, const QByteArray &nonce) const;

    quint16 m_port;
    QString m_secretFile;
    QByteArray m_secret; // empty when it could not be read or made: nobody is handed over to
    QPointer<QTcpServer> m_server;
    QPointer<LoopbackLimits> m_limits;
    std::unique_ptr<QLockFile> m_profileLock;
};

} // namespace pm
