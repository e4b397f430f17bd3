// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/browser/BrowserStore.h"

#include "TestApp.h"
#include "core/Json.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/browser/BrowserPrefs.h"

using namespace pm;

namespace {

// Checks the browser's history, bookmarks and always-external hosts, both as the store returns
// them and as they lie in the preferences as JSON text. Tests fill the lists through the store or
// plant raw values under a preference key, then read back through the store or around it. Dates
// come from the test clock, which moves only when a test advances it, so they can be compared
// exactly.
class BrowserStoreTest : public test::AppTest {
protected:
    static BrowserStore &store() { return BrowserStore::instance(); }
    static platform::PreferencesChannel &prefs()
    {
        // The pointer is not checked, so a preferences channel has to be registered before this is
        // called.
        return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    }
    // Takes a QVariant, so a test can store a value of the wrong type, such as a number under a
    // text preference.
    static void put(const prefs::Pref<QString> &key, const QVariant &value) { prefs::rawSet(prefs(), key.key, value); }
    static Json stored(const prefs::Pref<QString> &key)
    {
        // A missing or unreadable value becomes a null Json, so is_array simply answers false.
        return json::parse(prefs::get(prefs(), key).value_or(QString())).value_or(Json());
    }
    static QStringList urls(const std::vector<Json> &entries)
    {
        QStringList out;
        for (const Json &e : entries)
            out.append(BrowserStore::entryUrl(e));
        return out;
    }
};

} // namespace

TEST_F(BrowserStoreTest, HistoryKeepsOneEntryPerAddressNewestFirst)
{
    store().addHistoryEntry(QStringLiteral("https://a.test/"), QStringLiteral("A"));
    advance(1000);
    store().addHistoryEntry(QStringLiteral("https://b.test/"), QStringLiteral("B"));
    advance(1000);
    // The second visit replaces the first entry and takes its new title and date with it to the
    // front.
    store().addHistoryEntry(QStringLiteral("https://a.test/"), QStringLiteral("A again"));
    // Addresses are exact texts: without the trailing "/" it is another page.
    store().addHistoryEntry(QStringLiteral("https://a.test"), QStringLiteral("A bare"));

    const std::vector<Json> history = store().loadHistory();
    EXPECT_EQ(urls(history), (QStringList{"https://a.test", "https://a.test/", "https://b.test/"}));
    EXPECT_EQ(BrowserStore::entryTitle(history[1]), QStringLiteral("A again"));
    // The clock has not moved since the second visit, while the first was 2000 ms earlier, so a
    // date left from then would fail.
    EXPECT_EQ(BrowserStore::entryVisitedAt(history[1]), clock().nowMs());
    // Members stored in their fixed order.
    const Json first = stored(prefs::browserHistory)[1];
    std::vector<std::string> keys;
    for (auto it = first.begin(); it != first.end(); ++it)
        keys.push_back(it.key());
    // This order is not alphabetical, so a JSON type that sorts its members would fail here.
    EXPECT_EQ(keys, (std::vector<std::string>{"url", "title", "visitedAt"}));
}

TEST_F(BrowserStoreTest, HistoryIsCappedAtExactlyOneHundredDroppingTheOldest)
{
    // Numbers 0 to 100 are one more than fit, so 0 drops out, leaving 100 in front and 1 at the
    // back.
    for (int i = 0; i < 101; ++i) {
        store().addHistoryEntry(QStringLiteral("https://site.test/%1").arg(i), QString());
        advance(10);
    }
    const Json array = stored(prefs::browserHistory);
    ASSERT_TRUE(array.is_array());
    // Counted in the stored text, so the cap holds for what is saved and not only for what loading
    // returns.
    EXPECT_EQ(array.size(), 100u);
    const std::vector<Json> history = store().loadHistory();
    EXPECT_EQ(BrowserStore::entryUrl(history.front()), QStringLiteral("https://site.test/100"));
    EXPECT_EQ(BrowserStore::entryUrl(history.back()), QStringLiteral("https://site.test/1"));
}

TEST_F(BrowserStoreTest, BookmarksMoveToTheTopAndNeverCap)
{
    // More than the hundred entries at which history is cut.
    for (int i = 0; i < 120; ++i)
        store().addBookmark(QStringLiteral("https://b.test/%1").arg(i), QStringLiteral("t"));
    // Separates the second adding from the first, so the addedAt check shows that the date was
    // renewed. The size stays 120 because number 3 is moved, not added again.
    advance(5000);
    store().addBookmark(QStringLiteral("https://b.test/3"), QStringLiteral("renamed"));
    const std::vector<Json> bookmarks = store().loadBookmarks();
    ASSERT_EQ(bookmarks.size(), 120u);
    EXPECT_EQ(BrowserStore::entryUrl(bookmarks.front()), QStringLiteral("https://b.test/3"));
    EXPECT_EQ(BrowserStore::entryTitle(bookmarks.front()), QStringLiteral("renamed"));
    EXPECT_EQ(json::integer(bookmarks.front(), "addedAt"), clock().nowMs());
    EXPECT_TRUE(store().isBookmarked(QStringLiteral("https://b.test/3")));
    EXPECT_FALSE(store().isBookmarked(QStringLiteral("https://b.test/3/")));

    store().removeBookmark(QStringLiteral("https://b.test/3"));
    EXPECT_FALSE(store().isBookmarked(QStringLiteral("https://b.test/3")));
    EXPECT_EQ(store().loadBookmarks().size(), 119u);
}

TEST_F(BrowserStoreTest, RangedClearKeepsOlderAndUndatedEntriesAndFullClearRemovesTheKey)
{
    const qint64 now = clock().nowMs();
    const qint64 hourAgo = now - 3'600'000;
    Json history = Json::array();
    // A null date leaves the member out altogether, which makes an undated entry.
    auto entry = [](const char *url, Json visitedAt) {
        Json e = Json::object();
        e["url"] = url;
        e["title"] = "t";
        if (!visitedAt.is_null())
            e["visitedAt"] = visitedAt;
        return e;
    };
    history.push_back(entry("https://new.test/a", now - 60'000));
    history.push_back(entry("https://edge.test/", hourAgo)); // at the cutoff: goes
    history.push_back(entry("https://undated.test/", Json()));
    // A date stored as text, like the fractional one after it, does not count as a date. Both are
    // later than the cutoff and still stay.
    history.push_back(entry("https://text-date.test/", std::to_string(now)));
    history.push_back(entry("https://fraction.test/", double(now) + 0.5));
    history.push_back(entry("https://old.test/", hourAgo - 1));
    put(prefs::browserHistory, json::dumpString(history));

    // Removes entries dated at or after the cutoff: the one a minute old and the one exactly an
    // hour old. One millisecond earlier is enough to stay.
    store().clearHistory(hourAgo);
    EXPECT_EQ(urls(store().loadHistory()),
              (QStringList{"https://undated.test/", "https://text-date.test/", "https://fraction.test/",
                           "https://old.test/"}));

    store().clearHistory(std::nullopt);
    // The key itself must be gone; an empty array left under it would fail.
    EXPECT_FALSE(prefs::contains(prefs(), prefs::browserHistory));
    EXPECT_TRUE(store().loadHistory().empty());
}

TEST_F(BrowserStoreTest, HostsOfRecentHistoryAreDistinctAndSkipHostlessAddresses)
{
    const qint64 now = clock().nowMs();
    Json history = Json::array();
    for (const auto &[url, at] :
         std::vector<std::pair<const char *, qint64>>{{"https://Docs.Example.test/a", now},
                                                      {"about:blank", now},
                                                      {"", now},
                                                      {"https://docs.example.test/b", now - 10},
                                                      {"http://other.test./x", now - 20},
                                                      {"https://old.test/", now - 10'000'000}}) {
        Json e = Json::object();
        e["url"] = url;
        e["visitedAt"] = at;
        history.push_back(e);
    }
    // An entry with no url member at all, besides the one whose url is empty; neither may add a
    // blank host.
    Json noUrl = Json::object();
    noUrl["visitedAt"] = now;
    history.push_back(noUrl);
    put(prefs::browserHistory, json::dumpString(history));

    // Hosts are lower-cased and lose a trailing dot, so both spellings of docs.example.test give
    // one entry. The last dated address is 10,000,000 ms old and falls outside the 3,600,000 ms
    // asked for.
    EXPECT_EQ(store().historyHostsSince(now - 3'600'000), (QStringList{"docs.example.test", "other.test"}));
}

TEST_F(BrowserStoreTest, DamagedOrForeignValuesReadEmptyAndAreReplacedOnWrite)
{
    struct Case {
        const char *name;
        QVariant value;
        QStringList urls;
    };
    // Anything but an array reads as an empty list. In "mixed", items that are not objects are
    // skipped, but an object without a url is kept and reads as an empty address. That case must
    // stay last, because the title check after the loop reads what it left stored.
    const Case cases[] = {
        {"object", QStringLiteral("{}"), {}},
        {"number", QStringLiteral("42"), {}},
        {"not JSON", QStringLiteral("[{\"url\":"), {}},
        {"empty text", QString(), {}},
        {"not a text", QVariant(qint64(7)), {}},
        {"mixed",
         QStringLiteral(R"([1,{"url":"https://a.test/"},"x",null,{"title":"no url"}])"),
         {"https://a.test/", ""}},
    };
    for (const Case &c : cases) {
        put(prefs::browserHistory, c.value);
        put(prefs::browserBookmarks, c.value);
        EXPECT_EQ(urls(store().loadHistory()), c.urls) << c.name;
        EXPECT_EQ(urls(store().loadBookmarks()), c.urls) << c.name;
    }
    // A title missing reads as the address.
    EXPECT_EQ(BrowserStore::entryTitle(store().loadHistory().front()), QStringLiteral("https://a.test/"));

    put(prefs::browserHistory, QStringLiteral("{}"));
    // The stored object cannot be added to, so a new array with just this entry takes its place.
    store().addHistoryEntry(QStringLiteral("https://b.test/"), QStringLiteral("B"));
    EXPECT_TRUE(stored(prefs::browserHistory).is_array());
    EXPECT_EQ(urls(store().loadHistory()), QStringList{"https://b.test/"});
}

TEST_F(BrowserStoreTest, AlwaysExternalHostsAreAddedOnceAndRemovedByFirstMatch)
{
    put(prefs::browserAlwaysExternalDomains, QStringLiteral(R"(["keep.test", 3, {"h":1}])"));
    // The number and the object are passed over; only texts count as hosts.
    EXPECT_EQ(store().loadAlwaysExternalDomains(), QStringList{"keep.test"});

    store().addAlwaysExternalDomain(QStringLiteral("pay.test"));
    store().addAlwaysExternalDomain(QStringLiteral("pay.test"));
    EXPECT_EQ(store().loadAlwaysExternalDomains(), (QStringList{"keep.test", "pay.test"}));
    EXPECT_TRUE(store().isAlwaysExternal(QStringLiteral("pay.test")));
    // Hosts are compared letter by letter, so the case has to match.
    EXPECT_FALSE(store().isAlwaysExternal(QStringLiteral("PAY.test")));

    store().removeAlwaysExternalDomain(QStringLiteral("absent.test"));
    // Removing an absent host drops neither real one. By now the stored text has also lost the 3
    // and the object planted at the start, as writing keeps only the hosts.
    EXPECT_EQ(stored(prefs::browserAlwaysExternalDomains), Json::parse(R"(["keep.test","pay.test"])"));
    store().removeAlwaysExternalDomain(QStringLiteral("keep.test"));
    EXPECT_EQ(store().loadAlwaysExternalDomains(), QStringList{"pay.test"});
}
