// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignInHandOver.h"

#include "core/Log.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace pm {

namespace {

constexpr auto kVariable = "PELLMAR_SIGN_IN_FD";
// A name and a password; anything longer is not a hand-over.
constexpr qsizetype kMaxBytes = 4096;
// The launcher writes at once; a writer that never closes its end must not hold up the start.
constexpr int kWaitMs = 2000;

std::optional<HandedOverSignIn> &pending()
{
    static std::optional<HandedOverSignIn> handOver;
    return handOver;
}

QByteArray readAll(int fd)
{
    QByteArray out;
    char buffer[512];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kWaitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            return out;
        out.append(buffer, n);
        if (out.size() > kMaxBytes)
            return {};
    }
}

} // namespace

void receiveSignInHandOver()
{
    if (!qEnvironmentVariableIsSet(kVariable))
        return;
    bool ok = false;
    const int fd = qEnvironmentVariable(kVariable).toInt(&ok);
    qunsetenv(kVariable);
    // Never the standard streams: a hand-over comes on a descriptor of its own.
    if (!ok || fd <= STDERR_FILENO || ::fcntl(fd, F_GETFD) < 0) {
        appLogger().warning(QStringLiteral("SignInHandOver.receive: no such descriptor"));
        return;
    }
    QByteArray bytes = readAll(fd);
    ::close(fd);
    const QList<QByteArray> lines = bytes.split('\n');
    bytes.fill('\0');
    const QString username = lines.size() >= 2 ? QString::fromUtf8(lines.at(0)).trimmed() : QString();
    const QString password = lines.size() >= 2 ? QString::fromUtf8(lines.at(1)) : QString();
    if (username.isEmpty() || password.isEmpty()) {
        appLogger().warning(QStringLiteral("SignInHandOver.receive: not a user name and a password"));
        return;
    }
    pending() = HandedOverSignIn{username, password};
}

bool signInHandedOver() { return pending().has_value(); }

std::optional<HandedOverSignIn> takeSignInHandOver() { return std::exchange(pending(), std::nullopt); }

} // namespace pm
