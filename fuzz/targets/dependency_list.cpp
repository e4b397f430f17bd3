// SPDX-License-Identifier: GPL-3.0-or-later
// The licence list the build generates and the licences page reads: a whole list or nothing, and
// the page's search over it.
#include "FuzzSupport.h"

#include "screens/settings/about/DependencyRecords.h"

using namespace pm;
using namespace pm::about;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QList<DependencyRecord>> records = parseDependencyList(bytes);
    if (!records)
        return 0;
    for (const DependencyRecord &r : *records)
        if (r.name.isEmpty())
            fuzz::fail("a record without a name", bytes);
    const QList<DependencyRecord> all = matchingRecords(*records, QString());
    if (all.size() != records->size())
        fuzz::fail("the empty query does not give every record", bytes);
    if (!records->isEmpty()) {
        const QString query = records->first().name;
        if (matchingRecords(*records, query).isEmpty())
            fuzz::fail("a record is not found by its own name", bytes);
    }
    return 0;
}
