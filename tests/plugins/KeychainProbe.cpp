// SPDX-License-Identifier: GPL-3.0-or-later
// One write and read through the secure store on the bus the environment names; prints the outcomes.
#include "plugins/QtKeychainSecureStorage.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <optional>

using namespace pm::platform;

namespace {
// Writes and reads back one key through the keychain store in a process of its own and prints each
// outcome as a word, so a caller can match lines such as write=ok or read=denied. main() enters
// the event loop, a zero timer starts the probe() coroutine there, and probe() quits the loop once
// both steps are done.
const char *errorName(SecureStoreError e)
{
    switch (e) {
    case SecureStoreError::None: return "ok";
    case SecureStoreError::NotFound: return "notfound";
    case SecureStoreError::Unavailable: return "unavailable";
    case SecureStoreError::AccessDenied: return "denied";
    case SecureStoreError::Failed: return "failed";
    }
    return "?";
}

QCoro::Task<void> probe(pm::runner::QtKeychainSecureStorage &store)
{
    const auto written = co_await store.write(QStringLiteral("probe_key"), QStringLiteral("s3cr3t"));
    std::printf("write=%s\n", errorName(written.error));
    const auto read = co_await store.read(QStringLiteral("probe_key"));
    std::printf("read=%s\n", errorName(read.error));
    if (read.ok())
        std::printf("value=%s\n", qPrintable(read.value));
    std::fflush(stdout);
    QCoreApplication::quit();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    pm::runner::QtKeychainSecureStorage store(QStringLiteral("probe/secure_storage"),
                                              QStringLiteral("pellmar_client_probe"));
    std::optional<QCoro::Task<void>> running;
    // Started from inside the loop, because a quit() that comes before exec() has no effect.
    QTimer::singleShot(0, &app, [&] { running.emplace(probe(store)); });
    return app.exec();
}
