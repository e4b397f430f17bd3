// SPDX-License-Identifier: GPL-3.0-or-later
// The multi-instance registry file as another process (or a damaged disk) left it, met by a
// sign-in of this process (multiple instances allowed) and its sign-out. Whatever the file
// holds, the claim answers; a granted claim leaves a registry that lists this process once and
// keeps every live entry of the others, and the release takes away only this process's entry.
#include "AwaitTask.h"
#include "PrefsFuzz.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "services/api/session/MultiInstanceGuard.h"
#include "services/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>

using namespace pm;

namespace {

const QString kAuthority = QStringLiteral("chat.example.com:443");

std::vector<Json> registryObjects()
{
    QFile file(MultiInstanceGuard::registryPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto parsed = json::parse(QByteArrayView(file.readAll()));
    if (!parsed || !parsed->is_array())
        fuzz::fail("the registry written back is no JSON list");
    std::vector<Json> out;
    for (const Json &e : *parsed) {
        if (!e.is_object())
            fuzz::fail("the registry written back holds a non-object");
        out.push_back(e);
    }
    return out;
}

bool isOwn(const Json &e, const QString &inst) { return json::string(e, "inst") == inst; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    fuzz::loadPreferencesFile(R"({"allowMultipleInstances":true})");
    (void)test::awaitVoid(SettingsStore::instance().ensureLoaded(), fuzz::kTaskDeadlineMs);
    if (!MultiInstanceGuard::allowMultipleInstances())
        fuzz::fail("the multiple-instance setting did not take");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzz::bytes(data, size);
    fuzz::writeFile(MultiInstanceGuard::registryPath(), input);
    auto &guard = MultiInstanceGuard::instance();
    const QString inst = guard.instanceId();
    const qint64 now = nowMs();

    // The entries of other processes that are surely live for the whole call (a margin of 5 s).
    std::vector<Json> others;
    if (const auto parsed = json::parse(input); parsed && parsed->is_array()) {
        for (const Json &e : *parsed) {
            const auto ts = json::number(e, "ts");
            if (e.is_object() && !isOwn(e, inst) && (!ts || *ts >= double(now - MultiInstanceGuard::kStaleMs + 5000)))
                others.push_back(e);
        }
    }
    const auto keptAll = [&](const std::vector<Json> &after) {
        for (const Json &e : others) {
            if (std::find(after.begin(), after.end(), e) == after.end())
                fuzz::fail("a live entry of another process was dropped", json::dump(e));
        }
    };

    const bool granted = guard.acquire(kAuthority, 42, QStringLiteral("bob"));
    if (granted && guard.ownEntry()) {
        const std::vector<Json> after = registryObjects();
        if (std::count_if(after.begin(), after.end(), [&](const Json &e) { return isOwn(e, inst); }) != 1)
            fuzz::fail("a granted claim does not list this process once");
        keptAll(after);
        fuzz::keepWritten(MultiInstanceGuard::registryPath());
    } else if (granted != true && guard.ownEntry()) {
        fuzz::fail("a refused claim holds an entry");
    }
    guard.release();
    if (guard.ownEntry() || guard.heartbeatRunning())
        fuzz::fail("the release kept the claim");
    if (granted) {
        const std::vector<Json> after = registryObjects();
        if (std::any_of(after.begin(), after.end(), [&](const Json &e) { return isOwn(e, inst); }))
            fuzz::fail("the release left this process listed");
        keptAll(after);
    }
    QFile::remove(MultiInstanceGuard::registryPath());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the stopped heartbeats
    return 0;
}
