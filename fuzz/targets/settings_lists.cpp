// SPDX-License-Identifier: GPL-3.0-or-later
// The one-per-line lists the settings dialogs read (trusted domains, override domains and
// addresses): pieces are trimmed and never empty, a list is taken whole or refused whole, and an
// address written back reads as the same address.
#include "FuzzSupport.h"

#include "screens/settings/SettingsListText.h"

using namespace pm;
using namespace pm::settingsschema;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const QStringList pieces = splitListText(text);
    for (const QString &p : pieces) {
        if (p.isEmpty() || p != p.trimmed() || p.contains(u'\n') || p.contains(u','))
            fuzz::fail("a piece that is empty, untrimmed or holds a separator", p.toUtf8());
    }
    if (splitListText(pieces.join(u'\n')) != pieces)
        fuzz::fail("pieces do not read back", pieces.join(u'\n').toUtf8());

    const IpOverrideEntriesText entries = parseIpOverrideEntries(text);
    if (entries.rejected && !entries.entries.isEmpty())
        fuzz::fail("a refused list kept entries");
    if (!entries.rejected && entries.entries.size() != pieces.size())
        fuzz::fail("an accepted list lost pieces");
    for (const IpOverrideEntry &e : entries.entries) {
        if (e.ip.isEmpty() || (e.port && (*e.port < 1 || *e.port > 65535)))
            fuzz::fail("an entry without address or with a port out of range", e.ip.toUtf8());
        const QString written = formatIpOverrideEntry(e);
        if (parseIpOverrideEntry(written) != e)
            fuzz::fail("an entry does not read back", written.toUtf8());
    }
    return 0;
}
