// SPDX-License-Identifier: GPL-3.0-or-later
// 500 generated links built to fool a host check, each with the verdict worked out from how it
// was built (the host a browser would reach), never from parsing it.
#include "LinkTestSupport.h"
#include "services/browser/UrlHost.h"
#include "services/links/LinkOpener.h"

#include <random>

using namespace pm;

namespace {

/// A host as the link writes it, and the host that link really reaches ("" when it reaches none).
struct HostForm {
    // The host text as it goes into the link; reached is the plain lower-case ASCII form that the
    // verdict uses. For "bücher.de" that is "xn--bcher-kva.de".
    QString written;
    QString reached;
};

/// The trusted list of the table, read by the reference alone.
bool referenceTrusts(const QString &reached)
{
    // These entries mirror what the fixture's SetUp() trusts, so the two must change together.
    // server.test is not in the stored patterns: it comes from the base URL that TrustTest sets.
    static const QStringList exact = {QStringLiteral("trusted.test"), QStringLiteral("server.test"),
                                      QStringLiteral("xn--bcher-kva.de")};
    if (exact.contains(reached))
        return true;
    // The leading dot keeps "evilcorp.test" out while "mail.corp.test" and "a.b.corp.test" pass.
    // The bare "corp.test" needs its own comparison.
    return reached == QLatin1String("corp.test") || reached.endsWith(QLatin1String(".corp.test"));
}

// For an untrusted row, reached serves only the verdict and the failure message; it is compared
// with the launched host only when the row is trusted. Adding or removing an entry changes which
// hosts the later rows get.
const QList<HostForm> kHosts = {
    {QStringLiteral("trusted.test"), QStringLiteral("trusted.test")},
    {QStringLiteral("server.test"), QStringLiteral("server.test")},
    {QStringLiteral("corp.test"), QStringLiteral("corp.test")},
    {QStringLiteral("mail.corp.test"), QStringLiteral("mail.corp.test")},
    {QStringLiteral("a.b.corp.test"), QStringLiteral("a.b.corp.test")},
    {QStringLiteral("bücher.de"), QStringLiteral("xn--bcher-kva.de")},
    {QStringLiteral("xn--bcher-kva.de"), QStringLiteral("xn--bcher-kva.de")},
    {QStringLiteral("evil.test"), QStringLiteral("evil.test")},
    {QStringLiteral("trusted.test.evil.test"), QStringLiteral("trusted.test.evil.test")},
    {QStringLiteral("evilcorp.test"), QStringLiteral("evilcorp.test")},
    {QStringLiteral("corp.test.evil.test"), QStringLiteral("corp.test.evil.test")},
    {QStringLiteral("eviltrusted.test"), QStringLiteral("eviltrusted.test")},
    {QStringLiteral("sub.trusted.test"), QStringLiteral("sub.trusted.test")}, // an exact entry covers no subdomain
    {QStringLiteral("test"), QStringLiteral("test")},
    {QStringLiteral("bucher.de"), QStringLiteral("bucher.de")},
    {QString::fromUtf8("tru\u0455ted.test"), QStringLiteral("xn--truted-kvf.test")}, // Cyrillic dze
    {QString::fromUtf8("trusted.t\u0435st"), QStringLiteral("lookalike")},           // Cyrillic ie
    {QString::fromUtf8("\uff54rusted.test"), QStringLiteral("trusted.test")},        // full-width t folds to t
    {QStringLiteral("%74rusted.test"), QStringLiteral("trusted.test")},              // a percent-encoded letter
    {QStringLiteral("trusted%2Etest"), QStringLiteral("trusted.test")},
    {QStringLiteral("trusted.test%2Eevil.test"), QStringLiteral("trusted.test.evil.test")},
    {QStringLiteral("trusted.test%00.evil"), QString()}, // not a host name
    {QStringLiteral("trusted.test.."), QString()},
    {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")},
    {QStringLiteral("[::1]"), QStringLiteral("::1")},
};

// Only web rows can be trusted. Refused rows are also opened, to show that nothing launches; other
// and relative rows get the two verdict checks and are not opened.
enum class SchemeKind { web, refused, other, relative };
struct Scheme {
    QString prefix; // through "//" where the form has one
    SchemeKind kind;
};
const QList<Scheme> kSchemes = {
    {QStringLiteral("https://"), SchemeKind::web},          {QStringLiteral("http://"), SchemeKind::web},
    {QStringLiteral("HTTPS://"), SchemeKind::web},          {QStringLiteral("hTtP://"), SchemeKind::web},
    {QStringLiteral("file://"), SchemeKind::refused},       {QStringLiteral("javascript://"), SchemeKind::refused},
    {QStringLiteral("JavaScript://"), SchemeKind::refused}, {QStringLiteral("blob:https://"), SchemeKind::refused},
    {QStringLiteral("ftp://"), SchemeKind::other},          {QStringLiteral("ws://"), SchemeKind::other},
    {QStringLiteral("//"), SchemeKind::relative},
};

// The empty entry stands twice, so two picks in seven leave the user info out. The text before the
// @ lends no trust: "trusted.test@" in front of "evil.test" still reaches "evil.test".
const QStringList kUserInfo = {QString(),
                               QString(),
                               QStringLiteral("trusted.test@"),
                               QStringLiteral("user:secret@"),
                               QStringLiteral("trusted.test:443@"),
                               QStringLiteral("evil.test\\@"),
                               QStringLiteral("server.test%40x@")};
// The port has no part in the expected verdict: a trusted host stays trusted on 8080.
const QStringList kPorts = {QString(), QStringLiteral(":443"), QStringLiteral(":8080")};
// Several tails carry the trusted name in the path, query or fragment, where it must not turn an
// untrusted host into a trusted one.
const QStringList kTails = {QString(),
                            QStringLiteral("/"),
                            QStringLiteral("/a?next=https://trusted.test/"),
                            QStringLiteral("/@trusted.test"),
                            QStringLiteral("#@trusted.test"),
                            QStringLiteral("/x?y=1#z")};

/// Web links that reach no host at all.
const QStringList kHostless = {QStringLiteral("https:///trusted.test/"), QStringLiteral("https:trusted.test"),
                               QStringLiteral("http://"), QStringLiteral("https://:443/"),
                               QStringLiteral("https://user@/x")};

struct Row {
    QString url;
    SchemeKind kind;
    QString reached;
    [[nodiscard]] bool trusted() const
    {
        return kind == SchemeKind::web && !reached.isEmpty() && referenceTrusts(reached);
    }
};

QString mixCase(const QString &text, std::mt19937 &rng)
{
    QString out = text;
    for (QChar &c : out) {
        // Letters outside ASCII keep their case. The generator is asked only for ASCII letters, so
        // the length and content of the text decide how many numbers are used up and so shift the
        // later rows.
        if (c.isLetter() && c.unicode() < 0x80 && (rng() & 1))
            c = c.isUpper() ? c.toLower() : c.toUpper();
    }
    return out;
}

QList<Row> generateRows()
{
    // The fixed seed repeats the same numbers on each run, so a failing row can be met again.
    std::mt19937 rng(20261227);
    // The unsigned remainder keeps the index between 0 and size - 1. The list must not be empty.
    auto pick = [&](const auto &list) { return list.at(qsizetype(rng() % quint32(list.size()))); };
    QList<Row> rows;
    while (rows.size() < 500) {
        const qsizetype i = rows.size();
        // Rows 24, 49 and so on up to 499 are hostless, 20 of the 500. They count as web with no
        // host reached, so they must come out untrusted.
        if (i % 25 == 24) {
            rows.append({pick(kHostless), SchemeKind::web, QString()});
            continue;
        }
        const Scheme scheme = kSchemes.at(i % kSchemes.size());
        const HostForm host = kHosts.at((i / kSchemes.size() + qsizetype(rng() % 7)) % kHosts.size());
        QString written = host.written;
        QString reached = host.reached;
        // Values 0 and 3 leave the host as written. The other two change its spelling only, so
        // reached stays the same: "trusted.test." is still expected as "trusted.test". No dot is
        // added after the bracket of an IPv6 address.
        const quint32 dress = rng() % 4;
        if (dress == 1 && !written.contains(QLatin1Char('%')))
            written = mixCase(written, rng);
        else if (dress == 2 && !reached.isEmpty() && !written.endsWith(QLatin1Char(']')))
            written += QLatin1Char('.'); // the root label: the same host
        rows.append({mixCase(scheme.prefix, rng) + pick(kUserInfo) + written + pick(kPorts) + pick(kTails), scheme.kind,
                     reached});
    }
    return rows;
}

class HostileUrlTableTest : public test::TrustTest {
protected:
    // Borrowed: the registrar receives the owning pointer, so this one is taken before the move.
    test::RecordingLauncher *launcher = nullptr;
    void SetUp() override
    {
        auto recording = std::make_unique<test::RecordingLauncher>();
        launcher = recording.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("test"))
            .registerChannel(std::move(recording));
        TrustTest::SetUp();
        // The settings must be loaded before this call, which TrustTest::SetUp() sees to. The
        // upper-case "BÜCHER.de" has to match both the Unicode and the "xn--" spelling in the host
        // table.
        setTrusted(QStringLiteral("trusted.test/*\n*.corp.test/*\nBÜCHER.de"));
    }
};

} // namespace

TEST_F(HostileUrlTableTest, EveryVerdictMatchesTheReference)
{
    const QList<Row> rows = generateRows();
    ASSERT_EQ(rows.size(), 500);
    int trustedRows = 0;
    QObject view;
    for (const Row &row : rows) {
        const QUrl url(row.url);
        // An empty result reads as untrusted here and as not blocked in the next check. Were both
        // tasks to yield nothing, one of the two checks would fail whatever the row expects.
        const bool trusted = test::awaitTask(trust().isTrustedUri(url)).value_or(false);
        EXPECT_EQ(trusted, row.trusted()) << row.url.toStdString() << " reaches " << row.reached.toStdString();
        EXPECT_EQ(test::awaitTask(trust().shouldBlockImage(url)).value_or(false), !row.trusted())
            << row.url.toStdString();
        // This counts the reference's verdicts, not the answers under test, so the limits at the
        // end guard the lists above: only the four web prefixes out of eleven can give a trusted
        // row.
        trustedRows += row.trusted();

        // Trusted links open at once, at the host the reference names; refused ones never open.
        if (row.trusted() || row.kind == SchemeKind::refused) {
            // Clearing first lets the checks below count this row's launches alone. Untrusted web
            // rows are left out because opening them would raise a warning that nobody answers
            // here.
            launcher->launches.clear();
            ASSERT_TRUE(test::awaitVoid(LinkOpener::instance().open(&view, row.url))) << row.url.toStdString();
            if (row.trusted()) {
                ASSERT_EQ(launcher->launches.size(), 1) << row.url.toStdString();
                // Checks where the launched address leads, not just that something launched: mixed
                // case, a final dot or an escaped letter must still end at the reference's host.
                EXPECT_EQ(browser::hostOf(launcher->launches[0].url), row.reached) << row.url.toStdString();
                EXPECT_EQ(launcher->launches[0].mode, platform::LaunchMode::ExternalApplication);
            } else {
                EXPECT_TRUE(launcher->launches.isEmpty()) << row.url.toStdString();
            }
        }
    }
    // The table is not one-sided.
    EXPECT_GT(trustedRows, 40);
    EXPECT_LT(trustedRows, 300);
}
