// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/settings/connectivity/ConnectionStatusState.h"
#include "screens/settings/connectivity/ConnectivityCheckState.h"

#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "services/api/IpOverride.h"
#include "services/api/info/ServerConnectionBanner.h"
#include "services/l10n/ScopedLanguage.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTcpServer>

using namespace pm;
using namespace pm::test;

namespace {

// Decodes UTF-8, which the expected texts need for the middle dots and the Chinese words.
QString u(const char *s) { return QString::fromUtf8(s); }

// Without a port the entry is tried on the port of the base address; the target table below shows
// that port 0 is treated the same way.
IpOverrideEntry entry(const char *ip, std::optional<int> port = std::nullopt) { return {u(ip), port}; }

// Runs the check against loopback sockets, with the base address and the override entries taken
// from fields the tests fill in.
class ConnectivityCheckTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Set before each test because the tests compare English texts and one of them switches
        // the language.
        ScopedLanguage::set("en");
    }
    ConnectivityPorts ports()
    {
        // The members are filled by position: the base address first, then the entries. Both read
        // the fixture's fields when called, so a change made between two runs is picked up by the
        // second.
        return {[this]() -> QCoro::Task<QString> {
                    // Lets a test prove that a call to run() was ignored, since a run reads the
                    // base address.
                    ++baseReads;
                    QString b = base;
                    co_return b;
                },
                [this] { return entries; }};
    }
    /// A port on loopback that nothing listens on.
    static quint16 closedPort()
    {
        // Listening without naming a port makes the system pick a free one. The number is read
        // while the probe still holds it, and the port closes as the probe goes out of scope.
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
        return probe.serverPort();
    }
    // Collects one role from top to bottom, so a whole column can be compared with a list.
    static QStringList rows(ConnectivityCheckState &s, const char *role)
    {
        QStringList out;
        for (int i = 0; i < s.results()->rowCount(); ++i)
            out.append(s.results()->get(i).value(u(role)).toString());
        return out;
    }

    QString base;
    QList<IpOverrideEntry> entries;
    int baseReads = 0;
};

} // namespace

TEST(ConnectivityTargets, EachTargetOnceOnItsPort)
{
    struct Case {
        const char *base;
        QList<IpOverrideEntry> entries;
        QList<ProbeTarget> expected;
    };
    // The scheme supplies the port when the address has none, 443 for https and 80 for http, and
    // the path is dropped. The base comes first and the entries follow in their order. Without a
    // readable base there are no targets at all, even when entries exist.
    const Case cases[] = {
        {"https://chat.example.com/api/", {}, {{u("chat.example.com"), 443}}},
        {"http://chat.example.com", {}, {{u("chat.example.com"), 80}}},
        {"https://chat.example.com:8443", {}, {{u("chat.example.com"), 8443}}},
        // An entry that is the host itself is tried once; empty addresses are left out.
        {"https://10.0.0.1:8443",
         {entry("10.0.0.1"), entry(" "), entry("10.0.0.2")},
         {{u("10.0.0.1"), 8443}, {u("10.0.0.2"), 8443}}},
        // An entry naming its port is tried there; the same address on another port is another target.
        {"https://chat.example.com:8443",
         {entry("10.0.0.2", 9443), entry("10.0.0.2", 9443), entry("10.0.0.3", 0)},
         {{u("chat.example.com"), 8443}, {u("10.0.0.2"), 9443}, {u("10.0.0.3"), 8443}}},
        {"not a url", {entry("10.0.0.2")}, {}},
        {"", {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(connectivityTargets(u(c.base), c.entries), c.expected) << c.base;
}

TEST(ConnectivityTargets, ElapsedTimeIsWholeMillisecondsRoundedDown)
{
    // The input is in microseconds: 12,900 is 12.9 ms and shows as 12, and 999 is still short of
    // one millisecond.
    EXPECT_EQ(elapsedText(12'900), u("12 ms"));
    EXPECT_EQ(elapsedText(999), u("0 ms"));
    EXPECT_EQ(elapsedText(5'000'000), u("5000 ms"));
}

TEST_F(ConnectivityCheckTest, AListenerGivesItsTimeAndAClosedPortFails)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    base = QStringLiteral("http://127.0.0.1:%1").arg(listener.serverPort());
    // The first entry takes the base's port and so equals the base target; it is dropped. Three
    // candidates leave two rows: the listener and the closed port.
    entries = {entry("127.0.0.1"), {u("127.0.0.1"), closedPort()}};

    ConnectivityCheckState s(ports());
    // Watches the model through both runs and aborts the test when its row signals and its
    // contents disagree.
    QAbstractItemModelTester tester(s.results(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(s.texts().value(u("hint")).toString(), u("Test server and configured IP endpoints"));
    s.run();
    EXPECT_TRUE(s.running());
    s.run(); // one run at a time
    ASSERT_TRUE(waitUntil([&] { return !s.running(); }, 20'000));
    // The second call to run() came while the first was still going, so the base was read once.
    EXPECT_EQ(baseReads, 1);
    ASSERT_EQ(s.results()->rowCount(), 2);
    EXPECT_EQ(rows(s, "target").first(), base.mid(7));
    EXPECT_TRUE(s.results()->get(0).value(u("reachable")).toBool());
    EXPECT_TRUE(rows(s, "detail").first().endsWith(u(" ms")));
    EXPECT_FALSE(s.results()->get(1).value(u("reachable")).toBool());
    EXPECT_EQ(rows(s, "detail").at(1), u("Connection failed"));

    // The next run replaces the list.
    listener.close();
    // The listener is closed now, so the row that was reachable has to fail. Two rows rather than
    // four show that the old results were removed.
    s.run();
    ASSERT_TRUE(waitUntil([&] { return !s.running(); }, 20'000));
    EXPECT_EQ(rows(s, "detail"), (QStringList{u("Connection failed"), u("Connection failed")}));
}

TEST_F(ConnectivityCheckTest, AnUnreadableBaseEndsTheRunWithNoRows)
{
    // No host can be read from this text, so there are no targets. The run must still end and
    // clear its running state.
    base = u("::");
    ConnectivityCheckState s(ports());
    s.run();
    ASSERT_TRUE(waitUntil([&] { return !s.running(); }));
    EXPECT_EQ(s.results()->rowCount(), 0);
}

TEST_F(ConnectivityCheckTest, AnAttemptThatHangsEndsAfterFiveSecondsAndLeavingCancelsIt)
{
    // An address of the documentation range: the attempt hangs or fails, never connects.
    base = u("http://192.0.2.1:9");
    // Held by pointer so that the second half can destroy it in the middle of a run.
    auto s = std::make_unique<ConnectivityCheckState>(ports());
    s->run();
    // Lets the attempt start and set its timer before the test clock moves; time that passes
    // earlier would not count towards the limit.
    processEvents();
    clock().advance(ConnectivityCheckState::kConnectTimeoutMs);
    ASSERT_TRUE(waitUntil([&] { return !s->running(); }, 20'000));
    EXPECT_EQ(rows(*s, "detail"), QStringList{u("Connection failed")});

    // Closed while it runs: the attempt ends with it and nothing is left waiting.
    s->run();
    processEvents();
    s.reset();
    // Moves past the limit once more with the state gone. A timer that still pointed to it would
    // fire here.
    clock().advance(ConnectivityCheckState::kConnectTimeoutMs);
    processEvents();
}

TEST_F(ConnectivityCheckTest, TheStatusLineFollowsTheBannerAndTheOverride)
{
    ConnectionStatusState status;
    QSignalSpy changed(&status, &ConnectionStatusState::lineChanged);
    EXPECT_EQ(status.line(), u("hidden · off · No override IP configured"));
    IpOverrideStore::instance().saveEntries({entry("1.2.3.4", 443), entry("5.6.7.8")});
    IpOverrideStore::instance().setMode(IpOverrideMode::Mixed);
    ServerConnectionBanner::instance().setPhase(ServerConnectionBanner::Phase::Connecting);
    // Three things were changed, but the signal may cover more than one change, so the count is a
    // lower bound.
    EXPECT_GE(changed.count(), 2);
    // The parts are the banner's phase, the override mode and the address of the first entry; its
    // port and the second entry are not shown.
    EXPECT_EQ(status.line(), u("connecting · mixed · 1.2.3.4"));
    ScopedLanguage::set("zh");
    EXPECT_EQ(status.line(), u("connecting · mixed · 1.2.3.4")) << "the names stay in every language";
    IpOverrideStore::instance().saveEntries({});
    // Of the three parts, the notice about missing entries is the one that is translated.
    EXPECT_EQ(status.line(), u("connecting · mixed · 尚未配置覆盖 IP"));
}

TEST_F(ConnectivityCheckTest, TheStatusRowOpensThePageAndItsBackButtonLeadsBack)
{
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(600, 700);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
import Pellmar.screens.settings
ThemeScope {
    width: 600; height: 700
    ConnectivityRow { objectName: "row"; width: parent.width; key: "connectionStatus"; title: "Status"; withStatus: true }
})")) << h.errors().toStdString();
    QQuickItem *row = h.find(QStringLiteral("row"));
    ASSERT_TRUE(row && h.waitVisible(row));
    h.click(row);
    QQuickItem *hint = nullptr;
    // The click opens the page some time later, so the hint is looked up until it is visible and
    // kept for the text check.
    ASSERT_TRUE(waitUntil([&] { return (hint = h.findVisible(QStringLiteral("connectivityHint"))) != nullptr; }));
    EXPECT_EQ(hint->property("text").toString(), QStringLiteral("Test server and configured IP endpoints"));
    EXPECT_TRUE(h.findVisible(QStringLiteral("connectivityRun"))->isEnabled());
    h.click(h.findVisible(QStringLiteral("connectivityBack")));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("connectivityHint")) == nullptr; }));
    // The page's state went with it.
    ASSERT_TRUE(waitUntil([&] { return h.root()->findChildren<ConnectivityCheckState *>().isEmpty(); }));
}
