// SPDX-License-Identifier: GPL-3.0-or-later
// The announcement list of a query_all body: its records or the reader's failure, never a crash;
// the list is newest first by the number of its ids, and every date reads.
#include "FuzzSupport.h"

#include <cmath>

#include "screens/announcements/AnnouncementApi.h"

#include <stdexcept>

using namespace pm;

namespace {

double seconds(const QString &id)
{
    bool ok = false;
    const double s = id.trimmed().toDouble(&ok);
    return ok && std::isfinite(s) ? s : 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    try {
        const QList<Announcement> list = api::readAnnouncements(body);
        for (qsizetype i = 0; i < list.size(); ++i) {
            (void)announcementTimeMs(list[i]);
            if (i > 0 && seconds(list[i - 1].id) < seconds(list[i].id))
                fuzz::fail("announcements are not newest first", body);
            if (list[i].authorName)
                fuzz::fail("an author name came from the reply", body);
        }
    } catch (const std::runtime_error &) {
        // the reader's own failure: the caller shows an empty list
    }
    return 0;
}
