// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/links/LinkOpener.h"

#include "LinkTestSupport.h"
#include "QmlHarness.h"
#include "TestLog.h"
#include "core/Log.h"
#include "services/browser/BrowserStore.h"
#include "services/l10n/ScopedLanguage.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

#include <QTest>

using namespace pm;

namespace {

// Opens links through LinkOpener in a real QML window and checks what the user sees and what
// reaches the recording launcher and clipboard. A link that needs an answer leaves its task
// pending while the alert is up, so a test starts the task, waits for the alert, clicks a button
// or presses Escape, and only then awaits the task. Links that need no answer go through
// openedWithoutAsking(), which expects one launch and no alert. The alerts, snackbar, trust rules
// and settings are reached through shared instances, so the steps inside a test build on each
// other: confirmations add up and launches accumulate.
const QByteArray kRootQml = R"(
import QtQuick
import Pellmar
ThemeScope {
    width: 900; height: 700
    Item { objectName: "chatView"; anchors.fill: parent }
    AlertLayer { }
}
)";

/// Links tapped in a view of a real window: the alerts it shows, what reaches the system's
/// launcher and the clipboard.
class LinkOpenerTest : public test::TrustTest {
protected:
    test::QmlHarness harness{test::QmlHarness::Animations::Off};
    test::RecordingLauncher *launcher = nullptr;
    test::RecordingClipboard *clipboard = nullptr;
    // Turns null when the item is destroyed, and open() hands it on as a guarded pointer too.
    QPointer<QQuickItem> view;

    void SetUp() override
    {
        auto recordingLauncher = std::make_unique<test::RecordingLauncher>();
        auto recordingClipboard = std::make_unique<test::RecordingClipboard>();
        // The raw pointers are taken before the moves below, which give the recorders to the
        // registrar. The tests read and steer the recorders through them.
        launcher = recordingLauncher.get();
        clipboard = recordingClipboard.get();
        auto &registrar = platform::PlatformRegistry::instance().registrarForPlugin(QStringLiteral("test"));
        registrar.registerChannel(std::move(recordingLauncher));
        registrar.registerChannel(std::move(recordingClipboard));
        TrustTest::SetUp();
        ASSERT_TRUE(harness.loadText(kRootQml)) << harness.errors().toStdString();
        // The name must match the objectName in kRootQml; this item is the view that the links are
        // opened from.
        view = item("chatView");
        ASSERT_TRUE(view);
        // Drops what set-up logged, so the tests that count or search log entries see only their
        // own.
        appLogger().clearRecent();
    }
    /// The item of the topmost alert when several are open.
    QQuickItem *item(const QString &name)
    {
        // The last visible match wins, which relies on findAll() listing the alerts from the
        // bottom one up. The result is null when nothing visible has that name.
        QQuickItem *found = nullptr;
        for (QQuickItem *i : harness.findAll(name)) {
            if (i->isVisible())
                found = i;
        }
        return found;
    }
    // The index counts within one alert, and with two alerts open this finds the upper one's
    // button. What an index means depends on the dialog: 1 is Cancel in the link warning but Open
    // in the question for other schemes.
    QQuickItem *button(int i) { return item(QStringLiteral("alertButton_%1").arg(i)); }
    QCoro::Task<void> open(const QString &url)
    {
        return LinkOpener::instance().open(QPointer<QObject>(view.data()), url);
    }
    /// The alerts that are up (a closed one may linger while it fades out).
    QList<QQuickItem *> openPanels()
    {
        QList<QQuickItem *> panels;
        for (QQuickItem *p : harness.findAll(QStringLiteral("alertPanel"))) {
            // Without the closing test, an alert that is fading out would still be counted and
            // alertOpen() could miss its exact number.
            if (p->isVisible() && !p->property("closing").toBool())
                panels.append(p);
        }
        return panels;
    }
    /// That many alerts open, the top one settled with the focus.
    bool alertOpen(int count = 1)
    {
        const bool shown = test::waitUntil([&] {
            const QList<QQuickItem *> panels = openPanels();
            // The size is compared before back() is called, so the list is not empty there as long
            // as count is at least 1. Waiting for focus matters to the tests that go on to press
            // Escape.
            return AlertService::instance().openCount() == count && panels.size() == count
                && panels.back()->hasActiveFocus() && button(0);
        });
        return shown && harness.waitFrames();
    }
    bool noAlert()
    {
        // Looks at the service alone, so a closed panel may still be fading out when this returns.
        return test::waitUntil([&] { return AlertService::instance().openCount() == 0; });
    }
    // Needs a visible alert, so callers wait for alertOpen() first.
    QString shownTitle() { return item(QStringLiteral("alertTitle"))->property("text").toString(); }
    QString shownMessage()
    {
        // Only the link warning has this item; for other alerts, or none, the result is an empty
        // string.
        QQuickItem *m = item(QStringLiteral("linkWarningMessage"));
        return m ? m->property("text").toString() : QString();
    }
    /// Opens the link, answers its warning with the button and waits until all is done.
    void answerWarning(const QString &url, int buttonIndex, bool tick = false)
    {
        // Button 0 copies, 1 cancels and 2 opens. Ticking works only once the box is offered,
        // which takes two earlier confirmations for the same host.
        auto task = open(url);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(alertOpen()) << url.toStdString();
        if (tick) {
            QQuickItem *box = item(QStringLiteral("linkWarningTrust"));
            ASSERT_NE(box, nullptr);
            harness.click(box);
        }
        harness.click(button(buttonIndex));
        // Awaited after the click, because the task cannot finish before the warning is answered.
        ASSERT_TRUE(test::awaitVoid(std::move(task))) << url.toStdString();
        ASSERT_TRUE(noAlert());
    }
    int launched() const { return int(launcher->launches.size()); }
    bool openedWithoutAsking(const QString &url)
    {
        // Compares with the count from before, so earlier launches in the same test do not matter.
        const int before = launched();
        auto task = open(url);
        // If a warning does appear, the task stays pending and the wait runs out, so the result is
        // false instead of a hang.
        const bool done = test::awaitVoid(std::move(task), 3000);
        return done && AlertService::instance().openCount() == 0 && launched() == before + 1;
    }
};

} // namespace

TEST_F(LinkOpenerTest, TrustedHostsOpenInTheBrowserAndOthersAskFirst)
{
    setTrusted(QStringLiteral("trusted.test"));
    EXPECT_TRUE(openedWithoutAsking(QStringLiteral("https://trusted.test/page?x=1")));
    // Trusted without being listed: the host comes from the server's base URL. That URL has port
    // 8443 and this link has none, so the port does not count.
    EXPECT_TRUE(openedWithoutAsking(QStringLiteral("https://server.test/files/1")));
    EXPECT_EQ(launcher->launches.back().mode, platform::LaunchMode::ExternalApplication);

    auto task = open(QStringLiteral("https://evil.test/a?b=c"));
    ASSERT_TRUE(alertOpen());
    EXPECT_EQ(shownTitle(), QStringLiteral("Confirm Navigation"));
    EXPECT_EQ(shownMessage(),
              QStringLiteral("This link points to an untrusted domain. Only continue if you are sure "
                             "the link is safe.\n\nhttps://evil.test/a?b=c"));
    // Copy Link, Cancel, Open Anyway (primary, not destructive over https); no check box yet.
    EXPECT_EQ(button(0)->property("text").toString(), QStringLiteral("Copy Link"));
    EXPECT_EQ(button(1)->property("text").toString(), QStringLiteral("Cancel"));
    EXPECT_EQ(button(2)->property("text").toString(), QStringLiteral("Open Anyway"));
    EXPECT_TRUE(button(2)->property("highlighted").toBool());
    EXPECT_FALSE(button(2)->property("destructive").toBool());
    EXPECT_EQ(item(QStringLiteral("linkWarningTrust")), nullptr);
    harness.click(button(2));
    ASSERT_TRUE(test::awaitVoid(std::move(task)));
    // Two trusted links and the one just confirmed.
    ASSERT_EQ(launched(), 3);
    EXPECT_EQ(launcher->launches.back().url, QUrl(QStringLiteral("https://evil.test/a?b=c")));
    EXPECT_EQ(launcher->launches.back().mode, platform::LaunchMode::ExternalApplication);
    // The confirmed opening counts towards offering the trust box, which the third warning for a
    // host shows.
    EXPECT_EQ(trust().confirmCount(QStringLiteral("evil.test")), 1);
}

TEST_F(LinkOpenerTest, CancelCopyAndClosingNeitherOpenNorCount)
{
    answerWarning(QStringLiteral("https://evil.test/x"), 1);      // Cancel
    // The copy must hold the whole address, fragment included.
    answerWarning(QStringLiteral("https://evil.test/x#frag"), 0); // Copy Link
    EXPECT_EQ(clipboard->written, QStringLiteral("https://evil.test/x#frag"));
    EXPECT_EQ(SnackbarService::instance().messageText(), QStringLiteral("Link copied"));
    EXPECT_EQ(SnackbarService::instance().type(), SnackbarService::Info);

    // From here setText() returns false, which must lead to the error snackbar in place of "Link
    // copied".
    clipboard->refuses = true;
    answerWarning(QStringLiteral("https://evil.test/y"), 0);
    EXPECT_EQ(SnackbarService::instance().messageText(),
              QStringLiteral("Copy failed. Clipboard needs HTTPS or localhost."));
    EXPECT_EQ(SnackbarService::instance().type(), SnackbarService::Error);

    auto task = open(QStringLiteral("https://evil.test/z"));
    ASSERT_TRUE(alertOpen());
    // Escape has to end the task just as Cancel does, with nothing launched.
    harness.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(test::awaitVoid(std::move(task)));

    EXPECT_EQ(launched(), 0);
    // Four warnings were dismissed for this host, and none of them may bring the trust box closer.
    EXPECT_EQ(trust().confirmCount(QStringLiteral("evil.test")), 0);
}

TEST_F(LinkOpenerTest, TheThirdWarningOffersToTrustTheHostWithTheBuiltInListKept)
{
    answerWarning(QStringLiteral("https://often.test/1"), 2);
    // The different case must feed the same counter, so the count below is 2 and not 1 for each
    // spelling.
    answerWarning(QStringLiteral("https://Often.Test/2"), 2);
    EXPECT_EQ(trust().confirmCount(QStringLiteral("often.test")), 2);
    EXPECT_EQ(storedTrusted(), QStringLiteral("<absent>"));

    // Offered, but left unticked: it only counts.
    auto task = open(QStringLiteral("https://often.test/3"));
    ASSERT_TRUE(alertOpen());
    QQuickItem *box = item(QStringLiteral("linkWarningTrust"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->property("text").toString(), QStringLiteral("Add this domain to trusted domains"));
    EXPECT_FALSE(box->property("checked").toBool());
    harness.click(button(2));
    ASSERT_TRUE(test::awaitVoid(std::move(task)));
    EXPECT_EQ(storedTrusted(), QStringLiteral("<absent>"));

    // The fourth warning still offers the box, since leaving it unticked the time before stored
    // nothing.
    answerWarning(QStringLiteral("https://often.test/4"), 2, true);
    EXPECT_EQ(storedTrusted(), (DomainTrust::builtInPatterns() << QStringLiteral("often.test/*")).join(u'\n'));
    EXPECT_EQ(launched(), 4);
    EXPECT_TRUE(openedWithoutAsking(QStringLiteral("https://often.test/5")));

    // Ticked and then cancelled: nothing is trusted.
    answerWarning(QStringLiteral("https://other.test/"), 2);
    answerWarning(QStringLiteral("https://other.test/"), 2);
    // Two confirmations came first because the box must be there to be ticked; then button 1
    // cancels.
    answerWarning(QStringLiteral("https://other.test/"), 1, true);
    EXPECT_FALSE(storedTrusted().contains(QLatin1String("other.test")));
}

TEST_F(LinkOpenerTest, PlainHttpWarnsTwiceAndMarksOpenAsDestructive)
{
    auto task = open(QStringLiteral("http://plain.test/login"));
    ASSERT_TRUE(alertOpen());
    EXPECT_EQ(shownMessage(),
              QStringLiteral("This link points to an untrusted domain. Only continue if you are sure the link is "
                             "safe.\n\nhttp://plain.test/login\n\nThis link uses insecure HTTP (not HTTPS). Data may "
                             "be intercepted or tampered with."));
    EXPECT_TRUE(button(2)->property("destructive").toBool());
    // Kept to compare with the icon of the https warning below: the two must differ for the same
    // host and path.
    const QString httpIcon = item(QStringLiteral("alertIcon"))->property("text").toString();
    // Cancelling leaves the host untrusted, so the https link that follows asks again.
    harness.click(button(1));
    ASSERT_TRUE(test::awaitVoid(std::move(task)));

    task = open(QStringLiteral("https://plain.test/login"));
    ASSERT_TRUE(alertOpen());
    EXPECT_NE(item(QStringLiteral("alertIcon"))->property("text").toString(), httpIcon);
    harness.click(button(1));
    ASSERT_TRUE(test::awaitVoid(std::move(task)));
}

TEST_F(LinkOpenerTest, TheWarningSwitchAndAlwaysExternalHostsSkipTheDialog)
{
    BrowserStore::instance().addAlwaysExternalDomain(QStringLiteral("bank.test"));
    // Stored as "bank.test" and opened as "BANK.test." over plain HTTP: neither the case, the
    // final dot nor the missing TLS may bring up a warning.
    EXPECT_TRUE(openedWithoutAsking(QStringLiteral("http://BANK.test./pay")));

    // With the switch off, an untrusted host opens unasked over both http and https.
    ASSERT_TRUE(test::awaitVoid(settings().set(settings::domainTrustLinkWarningEnabled.key.toString(), false)));
    EXPECT_TRUE(openedWithoutAsking(QStringLiteral("http://evil.test/")));
    EXPECT_TRUE(openedWithoutAsking(QStringLiteral("https://evil.test/")));
    for (const auto &l : launcher->launches)
        EXPECT_EQ(l.mode, platform::LaunchMode::ExternalApplication);
}

TEST_F(LinkOpenerTest, OtherSchemesAskWithTheWholeAddressAndDangerousOnesAreRefused)
{
    // This question has two buttons, Cancel at 0 and Open at 1, so answerWarning() with its
    // link-warning indexes does not fit here.
    auto task = open(QStringLiteral("mailto:someone@example.test?subject=Hi"));
    ASSERT_TRUE(alertOpen());
    const QString message = item(QStringLiteral("alertPlainMessage"))->property("text").toString();
    EXPECT_TRUE(message.endsWith(QLatin1String("\n\nmailto:someone@example.test?subject=Hi"))) << message.toStdString();
    harness.click(button(1)); // Open
    ASSERT_TRUE(test::awaitVoid(std::move(task)));
    ASSERT_EQ(launched(), 1);
    EXPECT_EQ(launcher->launches[0].url, QUrl(QStringLiteral("mailto:someone@example.test?subject=Hi")));
    // Other schemes go to the system's default handling, while web links ask for the external
    // application.
    EXPECT_EQ(launcher->launches[0].mode, platform::LaunchMode::PlatformDefault);

    task = open(QStringLiteral("tel:+123"));
    ASSERT_TRUE(alertOpen());
    harness.click(button(0)); // Cancel
    ASSERT_TRUE(test::awaitVoid(std::move(task)));
    EXPECT_EQ(launched(), 1);

    // Each of these must finish by itself with no alert, including the address without a scheme
    // and the host with an encoded null. The launch count stays at 1, from the mail link above.
    for (const char *link :
         {"file:///home/me/.ssh/id_rsa", "JavaScript:alert(document.cookie)", "data:text/html,<script>x</script>",
          "blob:https://evil.test/1", "no-scheme/path", "https://evil.test%00.trusted.test/"}) {
        ASSERT_TRUE(test::awaitVoid(open(QString::fromLatin1(link)))) << link;
        EXPECT_EQ(AlertService::instance().openCount(), 0) << link;
    }
    EXPECT_EQ(launched(), 1);
    // One warning is expected for each refused scheme, named in lower case even though the link
    // said "JavaScript:".
    for (const char *scheme : {"file", "javascript", "data", "blob"})
        EXPECT_EQ(
            test::countLogged(LogLevel::Warning,
                              QStringLiteral("LinkOpener.open refused a %1: link").arg(QString::fromLatin1(scheme))),
            1)
            << scheme;
    // The log may name the scheme but must not repeat the address: "ssh" and "cookie" stand only
    // in the refused links.
    for (const LogEntry &e : appLogger().recent())
        EXPECT_FALSE(e.message.contains(QLatin1String("ssh")) || e.message.contains(QLatin1String("cookie")));
}

TEST_F(LinkOpenerTest, AGoneViewGetsNothingShownAndFailedLaunchesAreLoggedWithoutTheQuery)
{
    QPointer<QObject> gone;
    // With no view to show the question in, the task must still finish, and the link must not open
    // unasked.
    ASSERT_TRUE(test::awaitVoid(LinkOpener::instance().open(gone, QStringLiteral("https://evil.test/"))));
    ASSERT_TRUE(test::awaitVoid(LinkOpener::instance().open(gone, QStringLiteral("mailto:a@b.test"))));
    EXPECT_EQ(AlertService::instance().openCount(), 0);
    EXPECT_EQ(launched(), 0);

    launcher->throws = true;
    // The host is the server's own, so no warning comes first and the launcher is really reached.
    // Its exception must stay inside open(), and the expected log message stops before the token
    // and the fragment.
    ASSERT_TRUE(test::awaitVoid(open(QStringLiteral("https://server.test/file?token=abc#frag"))));
    EXPECT_EQ(
        test::countLogged(LogLevel::Error, QStringLiteral("Failed to open URL externally: https://server.test/file")),
        1);
}

TEST_F(LinkOpenerTest, TheServerHostAsksAgainAfterTheServerChanged)
{
    EXPECT_TRUE(openedWithoutAsking(QStringLiteral("https://server.test/")));
    // Changing the fake's answer is not enough: the trust rules keep the host they know until
    // refreshServerHost() asks again.
    baseUrl.base = QStringLiteral("https://next.test");
    EXPECT_TRUE(openedWithoutAsking(QStringLiteral("https://server.test/"))); // not refreshed yet
    ASSERT_TRUE(test::awaitVoid(trust().refreshServerHost()));
    // The old server is now an ordinary untrusted host, so it asks, and Cancel keeps it from
    // opening.
    answerWarning(QStringLiteral("https://server.test/"), 1);
    EXPECT_TRUE(openedWithoutAsking(QStringLiteral("https://next.test/")));
}

TEST_F(LinkOpenerTest, TheWarningSpeaksTheWindowsLanguageAndExplainsTheProtection)
{
    test::ScopedLanguage och("och");
    auto task = open(QStringLiteral("https://evil.test/"));
    ASSERT_TRUE(alertOpen());
    EXPECT_EQ(shownTitle(), QString::fromUtf8("連結跳轉確認"));
    EXPECT_EQ(button(1)->property("text").toString(), QString::fromUtf8("罷"));
    QQuickItem *about = item(QStringLiteral("linkWarningAbout"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->property("text").toString(), QString::fromUtf8("網域保護說明"));

    // Opens the notes as a second alert on top; the warning's task stays pending underneath.
    harness.click(about);
    ASSERT_TRUE(alertOpen(2));
    // item() returns the upper alert's title, so this waits until the notes are the ones being
    // read.
    ASSERT_TRUE(test::waitUntil([&] { return shownTitle() == QString::fromUtf8("網域保護說明"); }));
    const QStringList paragraphs = item(QStringLiteral("alertPlainMessage"))->property("text").toString().split("\n\n");
    ASSERT_EQ(paragraphs.size(), 5);
    EXPECT_TRUE(paragraphs[2].contains(QLatin1String("0.0.2")));
    harness.keyClick(Qt::Key_Escape);
    // Only the notes close; the warning under them still waits for its answer.
    ASSERT_TRUE(test::waitUntil([&] { return AlertService::instance().openCount() == 1 && openPanels().size() == 1; }));
    ASSERT_TRUE(harness.waitFrames());
    // With the notes gone, index 1 is the warning's own Cancel again.
    harness.click(button(1));
    ASSERT_TRUE(test::awaitVoid(std::move(task)));
    EXPECT_EQ(launched(), 0);
}
