// SPDX-License-Identifier: GPL-3.0-or-later
// The media proxy in a process of its own, for the tests that kill it mid-transfer: it shares
// the test's home folder (and so the cache folder), allows media of SERVER and prints the proxy
// address of TARGET on one line, then serves until it is killed.
//   media_proxy_peer HOME SERVER TARGET
#include "core/Log.h"
#include "core/Paths.h"
#include "services/transfer/MediaAddressRule.h"
#include "services/transfer/MediaProxy.h"

#include <QCoreApplication>

#include <QCoro/QCoroTask>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s HOME SERVER TARGET\n", argv[0]);
        return 2;
    }
    pm::paths::setHome(QString::fromLocal8Bit(argv[1]));
    pm::Logger::instance().setEchoToStderr(false);
    pm::MediaAddressRule::instance().attach(pm::SessionContext{QString::fromLocal8Bit(argv[2]), 1, {}});
    const QString target = QString::fromLocal8Bit(argv[3]);
    auto announce = [](QString url) -> QCoro::Task<void> {
        const QString address = co_await pm::MediaProxy::instance().proxyUrl(url);
        std::printf("%s\n", address.toUtf8().constData());
        std::fflush(stdout);
    };
    auto running = announce(target);
    return app.exec();
}
