// SPDX-License-Identifier: GPL-3.0-or-later
// One notification in both forms, and the local cache's text: a read is a whole record that
// writes itself as the 26 flat keys and reads that back as the same record; the cache keeps
// what it reads across a save and a load.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "models/ServerNotification.h"
#include "services/api/NotificationLocalStore.h"

using namespace pm;

namespace {

void checkRecord(const ServerNotification &n, const char *form)
{
    const Json flat = n.toJson();
    if (flat.size() != 26)
        fuzz::fail("the flat form is not 26 keys", QByteArray::fromStdString(flat.dump()));
    const std::optional<ServerNotification> back = ServerNotification::fromJson(flat);
    if (!back || *back != n)
        fuzz::fail(form, QByteArray::fromStdString(flat.dump()));
    (void)n.dedupeKey();
    (void)n.time();
    (void)n.toContent([](const QString &location) { return location.startsWith(QLatin1String("/forum")); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = fuzz::bytes(data, size);
    if (const std::optional<Json> value = json::parse(bytes)) {
        if (const auto n = ServerNotification::fromServerJson(*value))
            checkRecord(*n, "a server-form record does not read its flat form back");
        if (const auto n = ServerNotification::fromJson(*value))
            checkRecord(*n, "a flat record does not read its flat form back");
    }
    const QList<ServerNotification> cached = NotificationLocalStore::readCacheText(QString::fromUtf8(bytes));
    const QList<ServerNotification> again = NotificationLocalStore::readCacheText(
        NotificationLocalStore::cacheText(cached));
    if (again != cached.mid(0, NotificationLocalStore::kMaxEntries))
        fuzz::fail("the cache does not keep what it read", bytes.toByteArray());
    return 0;
}
