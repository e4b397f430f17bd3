// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's stored lists (bookmarks, history, always-external hosts) as the preferences file
// may hold them: the readers answer a list for any text, keep only objects (or texts), and a list
// written back reads the same.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/browser/BrowserStore.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const std::vector<Json> entries = BrowserStore::decodeEntryList(text);
    Json written = Json::array();
    for (const Json &e : entries) {
        if (!e.is_object())
            fuzz::fail("an entry that is no object");
        (void)BrowserStore::entryUrl(e);
        (void)BrowserStore::entryTitle(e);
        (void)BrowserStore::entryVisitedAt(e);
        written.push_back(e);
    }
    if (BrowserStore::decodeEntryList(json::dumpString(written)) != entries)
        fuzz::fail("entries do not read back", json::dump(written));

    const QStringList hosts = BrowserStore::decodeTextList(text);
    Json texts = Json::array();
    for (const QString &h : hosts)
        texts.push_back(json::toStd(h));
    if (BrowserStore::decodeTextList(json::dumpString(texts)) != hosts)
        fuzz::fail("hosts do not read back", json::dump(texts));
    return 0;
}
