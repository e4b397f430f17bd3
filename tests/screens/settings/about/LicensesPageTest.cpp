// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/settings/about/DependencyRecords.h"
#include "screens/settings/about/LicensesState.h"

#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "services/l10n/ScopedLanguage.h"

#include <QAbstractItemModelTester>
#include <QFile>

using namespace pm;
using namespace pm::test;
using pm::about::DependencyRecord;

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// Sets only what the search looks at, plus the version. Licence text, links and identifiers stay
// unset, which the details test uses for its bare record.
DependencyRecord record(const char *name, const char *description, std::optional<QString> version = std::nullopt)
{
    DependencyRecord r;
    r.name = u(name);
    r.description = u(description);
    r.version = std::move(version);
    return r;
}

// Reads the names through the model the page shows, so the result reflects the current query and
// its order.
QStringList names(const LicensesState &state)
{
    QStringList out;
    for (int i = 0; i < state.records()->rowCount(); ++i)
        out.append(state.records()->get(i).value(QStringLiteral("name")).toString());
    return out;
}

class LicensesTest : public AppTest {};

} // namespace

TEST_F(LicensesTest, TheBuildsListHoldsItsPackagesOrderedByCharacterCode)
{
    const QList<DependencyRecord> &records = about::dependencyRecords();
    // The list is produced by the build and its length may change, so only a lower bound is
    // checked; it catches an empty or badly shortened list.
    ASSERT_GT(records.size(), 100);
    QStringList seen;
    for (const DependencyRecord &r : records) {
        EXPECT_FALSE(r.description.isEmpty()) << r.name.toStdString();
        seen.append(r.name);
    }
    QStringList sorted = seen;
    // Compares the UTF-8 bytes, not by the rules of a locale, so the order is the same on every
    // machine and capitals come before small letters.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    EXPECT_EQ(seen, sorted);
    // Debian packages of scripts/packages.txt and the npm assets' packages, with their licences.
    for (const char *name : {"qt6-base-dev", "libsqlite3-dev", "fonts-noto-cjk", "highlight.js",
                             "@material/material-color-utilities", "material-icons"})
        EXPECT_TRUE(seen.contains(u(name))) << name;
    const auto qt = std::find_if(records.begin(), records.end(),
                                 [](const auto &r) { return r.name == u("qt6-base-dev"); });
    ASSERT_NE(qt, records.end());
    EXPECT_TRUE(qt->isSdk);
    EXPECT_TRUE(qt->licenseText && !qt->licenseText->isEmpty());
    EXPECT_FALSE(qt->spdxIdentifiers.isEmpty());
    // "@" has code 0x40, below all letters, so the scoped npm names lead the list.
    EXPECT_TRUE(seen.first().startsWith(u("@")));
}

TEST_F(LicensesTest, TheListReaderTakesAWholeListOrNothing)
{
    QFile file(QStringLiteral(":/Pellmar/licenses/dependencies.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    EXPECT_TRUE(about::parseDependencyList(data));
    // The cuts leave nothing, part of the header, half the list and all but the last byte. Even
    // the last must be refused, so that a shortened file is never shown as a complete list.
    for (const qsizetype cut : {qsizetype(0), qsizetype(5), data.size() / 2, data.size() - 1})
        EXPECT_FALSE(about::parseDependencyList(data.left(cut))) << cut;
    // The name claims 99 bytes where far fewer follow, so the reader must check the length against
    // what is left.
    EXPECT_FALSE(about::parseDependencyList("PMDEPS 1\nR\nname 99\nx\nE\n"));
    // A record without a name makes the whole list invalid.
    EXPECT_FALSE(about::parseDependencyList("PMDEPS 1\nR\ndescription 1\nx\nE\n"));
    // Each field gives its length before its value, so a value may contain line breaks: "MIT", a
    // break and "BSD" are 3 + 1 + 3 = 7 bytes. The length also lets the reader step over a field
    // it does not know, here "future".
    const auto one = about::parseDependencyList("PMDEPS 1\nR\nname 1\nx\nfuture 2\nab\nspdx 7\nMIT\nBSD\nE\n");
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1);
    EXPECT_EQ(one->first().spdxIdentifiers, (QStringList{u("MIT"), u("BSD")}));
    EXPECT_FALSE(one->first().version);
}

TEST_F(LicensesTest, SearchIsCaseInsensitiveOverNameAndDescriptionInListOrder)
{
    LicensesState state({record("_private", "underscore first"), record("alpha", "Parser for TOML"),
                         record("beta", "a toml writer"), record("gamma", "Images", u("1.0"))});
    // The tester stays attached to the model and aborts the test if a change of query breaks the
    // rules of QAbstractItemModel, for example by wrong row signals.
    QAbstractItemModelTester tester(state.records(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(state.countLine(), u("4 packages"));
    state.setQuery(u("TOML"));
    // "beta" matches only through its description, and the results keep the order of the full
    // list.
    EXPECT_EQ(names(state), (QStringList{u("alpha"), u("beta")}));
    state.setQuery(u("GAMMA"));
    EXPECT_EQ(names(state), QStringList{u("gamma")});
    EXPECT_EQ(state.countLine(), u("1 packages"));
    // The query is not trimmed. "a toml writer" has a space on both sides of the word, while
    // "Parser for TOML" ends with it, so only "beta" is left.
    state.setQuery(u(" toml "));
    EXPECT_EQ(names(state), QStringList{u("beta")});
    state.setQuery(u("nothing like it"));
    EXPECT_EQ(state.shownCount(), 0);
    EXPECT_EQ(state.countLine(), u("0 packages"));
    state.setQuery(QString());
    EXPECT_EQ(state.shownCount(), 4);
    ScopedLanguage zh("zh");
    EXPECT_EQ(state.countLine(), u("4 个包"));
}

TEST_F(LicensesTest, DetailsHoldOnlyTheSectionsWithData)
{
    DependencyRecord full = record("full", "Everything", u("2.1"));
    full.homepage = u("https://example.org");
    full.repository = u("https://example.org/repo");
    full.licenseText = u("MIT License text");
    full.spdxIdentifiers = {u("MIT")};
    LicensesState state({full, record("bare", "")});
    const QVariantMap f = state.details(0);
    EXPECT_EQ(f.value(u("versionLine")).toString(), u("Version: 2.1"));
    EXPECT_EQ(f.value(u("homepage")).toString(), u("https://example.org"));
    EXPECT_TRUE(f.contains(u("licenseText")));
    const QVariantMap b = state.details(1);
    // Keys without data are left out of the map instead of being set to an empty string, so the
    // presence of a key decides whether its section is shown.
    for (const char *absent : {"versionLine", "homepage", "repository", "licenseText"})
        EXPECT_FALSE(b.contains(u(absent))) << absent;
    EXPECT_TRUE(b.value(u("spdx")).toStringList().isEmpty());
    // There are only two rows; one out of range gives an empty map.
    EXPECT_TRUE(state.details(7).isEmpty());
}

TEST_F(LicensesTest, ThePageShowsTheCountTheCardsAndTheEmptyText)
{
    QmlHarness harness(QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
ThemeScope { width: 600; height: 800; LicensesPage { anchors.fill: parent } }
)")) << harness.errors().toStdString();
    QQuickItem *count = harness.find(u("licensesCount"));
    ASSERT_TRUE(count);
    // The page uses the build's real list, so the expected number is taken from that list and not
    // written out.
    EXPECT_EQ(count->property("text").toString(), QString::number(about::dependencyRecords().size()) + u(" packages"));
    EXPECT_FALSE(harness.findVisible(u("licensesClear")));
    harness.typeText(harness.find(u("licensesSearch")), u("zzzz-no-such-package"));
    ASSERT_TRUE(waitUntil([&] { return harness.findVisible(u("licensesEmpty")) != nullptr; }));
    EXPECT_EQ(count->property("text").toString(), u("0 packages"));
    // The clear button exists only while there is a query. Clicking it brings the cards back and
    // removes the button itself.
    harness.click(harness.findVisible(u("licensesClear")));
    ASSERT_TRUE(waitUntil([&] { return !harness.findVisible(u("licensesEmpty")); }));
    EXPECT_FALSE(harness.findVisible(u("licensesClear")));
}
