// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/settings/connection/ConnectionSettingsActions.h"

#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "services/api/IpOverride.h"
#include "services/l10n/ScopedLanguage.h"
#include "services/links/DomainTrust.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

using namespace pm;
using namespace pm::test;

namespace {

// The expected summaries and messages are English, so the language is fixed once the base class
// has set up the application.
class ConnectionSettingsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ScopedLanguage::set("en");
    }
    // Asks the service anew on each call, which is what lets the waits below notice a change.
    static QStringList trusted() { return DomainTrust::instance().trustedDomainPatterns(); }
};

} // namespace

// A static function of its argument, so it runs without the application fixture. The first three
// patterns are joined and the others only counted: seven give 7 - 3 = 4, shown as "(+4)", while
// exactly three get no suffix.
TEST(ConnectionSettings, TrustedDomainsSummaryShowsThreeAndCountsTheRest)
{
    const struct {
        QStringList patterns;
        const char *summary;
    } cases[] = {
        {{}, ""},
        {{"a.test"}, "a.test"},
        {{"a", "b", "c"}, "a, b, c"},
        {{"a", "b", "c", "d"}, "a, b, c  (+1)"},
        {{"a", "b", "c", "d", "e", "f", "g"}, "a, b, c  (+4)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConnectionSettingsActions::trustedDomainsSummary(c.patterns), QString::fromLatin1(c.summary))
            << c.patterns.join(u' ').toStdString();
}

TEST_F(ConnectionSettingsTest, ConfirmedListsAreSplitTrimmedAndStored)
{
    ConnectionSettingsActions actions;
    // Two other domains are stored first, so the wait for four entries cannot pass early, and the
    // result shows that the typed list replaces the old one.
    ASSERT_TRUE(awaitVoid(actions.saveTrusted({QStringLiteral("a.test"), QStringLiteral("b.test")})));
    // Commas and line breaks both separate, blanks around a piece are cut, and the empty piece
    // between the two line breaks is dropped. The call returns nothing to await, hence the
    // polling.
    actions.applyTrustedDomains(QStringLiteral(" x.test ,y.test\n\n  z.test  \n w.test"));
    ASSERT_TRUE(waitUntil([&] { return trusted().size() == 4; }));
    EXPECT_EQ(trusted(), (QStringList{"x.test", "y.test", "z.test", "w.test"}));
    EXPECT_EQ(actions.trustedSummary(), QStringLiteral("x.test, y.test, z.test  (+1)"));
    // The editor's text has one entry per line and keeps them all, unlike the shortened summary.
    EXPECT_EQ(actions.trustedText(), QStringLiteral("x.test\ny.test\nz.test\nw.test"));

    // The line break at the end must not produce an empty domain. The new list is read straight
    // after the call, without a wait.
    actions.applyIpOverrideDomains(QStringLiteral("api.test, cdn.test\n"));
    EXPECT_EQ(IpOverrideStore::instance().domains(), (QStringList{"api.test", "cdn.test"}));
    EXPECT_EQ(actions.domainsSummary(), QStringLiteral("api.test, cdn.test"));

    EXPECT_TRUE(actions.applyIpOverrideEntries(QStringLiteral("1.2.3.4:443\n 5.6.7.8 ")));
    EXPECT_EQ(actions.entriesSummary(), QStringLiteral("1.2.3.4:443, 5.6.7.8"));
    EXPECT_EQ(actions.entriesText(), QStringLiteral("1.2.3.4:443\n5.6.7.8"));

    // A piece that is no address refuses the whole list and says which.
    EXPECT_FALSE(actions.applyIpOverrideEntries(QStringLiteral("9.9.9.9\nnot-an-ip")));
    EXPECT_EQ(actions.entriesSummary(), QStringLiteral("1.2.3.4:443, 5.6.7.8"));
    EXPECT_EQ(SnackbarService::instance().messageText(), QStringLiteral("Not an IP address: not-an-ip"));
}

TEST_F(ConnectionSettingsTest, TheTrustedDomainsRowEditsTheListAndResetsItAfterAsking)
{
    // Stored before the row is loaded, so that the editor has a known text to open with.
    ASSERT_TRUE(awaitVoid(DomainTrust::instance().saveTrustedDomains({QStringLiteral("mine.test")})));
    QmlHarness harness;
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
import Pellmar.screens.settings
ThemeScope {
    width: 700; height: 700
    ConnectionListRow { width: 600; key: "trustedDomains"; title: "Trusted Domains"; description: "none" }
    AlertLayer { }
}
)")) << harness.errors().toStdString();
    const auto item = [&](const char *name) {
        return findItem(harness.view().contentItem(), QString::fromLatin1(name));
    };
    harness.click(QStringLiteral("connectionListRow_trustedDomains"));
    QQuickItem *area = nullptr;
    // The lookup is assigned inside the condition and gives null until the dialog is there; the &&
    // keeps the focus check away from a null item.
    ASSERT_TRUE(waitUntil([&] { return (area = item("textInputArea")) && area->hasActiveFocus(); }));
    EXPECT_EQ(area->property("text").toString(), QStringLiteral("mine.test"));
    area->setProperty("text", QStringLiteral("mine.test\nother.test"));
    harness.click(item("textInputConfirm"));
    ASSERT_TRUE(waitUntil([&] { return trusted().size() == 2; }));

    // Found through the QObject tree, as a closed popup leaves the item tree. The dialog has to be
    // gone before the second click, or it would cover the row.
    QObject *dialog = harness.root()->findChild<QObject *>(QStringLiteral("textInputDialog"));
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    harness.click(QStringLiteral("connectionListRow_trustedDomains"));
    ASSERT_TRUE(waitUntil([&] { return item("textInputExtra") && item("textInputExtra")->isVisible(); }));
    harness.click(item("textInputExtra"));
    // The reset button only opens a question. The test waits for the open alert and for its
    // visible button, since the one can be true before the other.
    ASSERT_TRUE(waitUntil([&] {
        return AlertService::instance().openCount() == 1 && harness.findVisible(QStringLiteral("alertButton_1"));
    }));
    harness.click(harness.findVisible(QStringLiteral("alertButton_1")));
    // A reset brings back the built-in patterns, not an empty list.
    ASSERT_TRUE(waitUntil([&] { return trusted() == DomainTrust::builtInPatterns(); }))
        << trusted().join(u' ').toStdString() << " alerts:" << AlertService::instance().openCount();
}
