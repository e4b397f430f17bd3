// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/session/RsaKeyTrust.h"
#include "AwaitTask.h"
#include "SessionTestSupport.h"
#include "TestApp.h"
#include "TestKeys.h"
#include "core/Json.h"
#include "core/Service.h"
#include "services/api/session/RsaKeyStore.h"
#include "services/api/session/RsaKeyTrustService.h"

#include <QCryptographicHash>
#include <QRegularExpression>

using namespace pm;
using namespace pm::test;

namespace {
// Checks the key rules without a server or a dialog: how a URL becomes an authority, how key text
// is normalised and fingerprinted, what the store keeps in the preferences, and what the trust
// service decides from it. Keys are brought to one normal form before they are stored or compared,
// so differences in layout do not count as another key. Destroying the services stands for a new
// run: the next instance() has only the preferences to read from.
class RsaKeyTrustTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Logger::instance().clearRecent();
    }
    // Leaves the Base64 text as one unbroken run. Only plain line feeds are removed, so the input
    // must not have carriage returns.
    static QString body(const QString &pem)
    {
        QString b = pem;
        b.remove(QStringLiteral("-----BEGIN PUBLIC KEY-----"));
        b.remove(QStringLiteral("-----END PUBLIC KEY-----"));
        b.remove(QLatin1Char('\n'));
        return b;
    }
};
} // namespace

TEST_F(RsaKeyTrustTest, AuthorityDropsOnlyTheSchemesDefaultPort)
{
    struct Case {
        const char *url;
        const char *authority;
    };
    // A port is dropped only if it is the default of that very scheme: 443 goes with https but
    // stays with http. The host is lower-cased and a user and password are left out, so that
    // several spellings of a URL lead to one pin.
    const Case cases[] = {
        {"https://chat.example:443", "chat.example"},
        {"https://chat.example", "chat.example"},
        {"http://chat.example:80", "chat.example"},
        {"http://chat.example", "chat.example"},
        {"http://chat.example:443", "chat.example:443"}, // 443 is not http's default
        {"https://chat.example:80", "chat.example:80"},
        {"http://chat.example:7001", "chat.example:7001"},
        {"https://chat.example:7001", "chat.example:7001"},
        {"http://CHAT.Example:7001", "chat.example:7001"},
        {"http://[::1]:7001", "[::1]:7001"},
        {"http://user:pw@chat.example:7001", "chat.example:7001"},
        {"chat.example:7001", "chat.example:7001"}, // not a URL with an authority: the text itself
        {"not a url", "not a url"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(authorityOf(QString::fromUtf8(c.url)), QString::fromUtf8(c.authority)) << c.url;
}

TEST_F(RsaKeyTrustTest, EveryTextFormOfOneKeyHasOneNormalFormAndFingerprint)
{
    const QString pem = newPublicKeyPem();
    const QString b = body(pem);
    QString spaced = b;
    // Three spaces inside the Base64 text, which normalising has to remove.
    spaced.insert(10, QStringLiteral("   "));
    // Carriage returns, outer blank space, markers without line breaks, no markers at all and
    // spaces within the body all have to come out the same.
    const QStringList forms{
        pem,
        QString(pem).replace(QLatin1Char('\n'), QStringLiteral("\r\n")),
        QStringLiteral("  \n") + pem + QStringLiteral("\n\n  "),
        QStringLiteral("-----BEGIN PUBLIC KEY-----") + b + QStringLiteral("-----END PUBLIC KEY-----"),
        b,
        QStringLiteral("-----BEGIN PUBLIC KEY-----\n") + spaced + QStringLiteral("\n-----END PUBLIC KEY-----"),
    };
    // The canonical form: markers, 64-character lines, a line end after each.
    const QString normal = normalizePem(pem);
    EXPECT_TRUE(normal.startsWith(QStringLiteral("-----BEGIN PUBLIC KEY-----\n")));
    EXPECT_TRUE(normal.endsWith(QStringLiteral("\n-----END PUBLIC KEY-----\n")));
    const QStringList lines = normal.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i + 2 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 64);
    EXPECT_LE(lines[lines.size() - 2].size(), 64);

    // The fingerprint is the SHA-256 of the whole normal text, markers and line ends included,
    // written as 64 lower-case hex digits. Any change to the normal form would therefore change
    // every fingerprint.
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash(normal.toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(expected).hasMatch());
    for (const QString &form : forms) {
        EXPECT_EQ(normalizePem(form), normal) << form.toStdString();
        EXPECT_EQ(keyFingerprint(form), expected);
    }
    EXPECT_NE(keyFingerprint(newPublicKeyPem()), expected);
    // Markers with nothing between them give an empty string, not an empty frame.
    EXPECT_EQ(normalizePem(QStringLiteral("-----BEGIN PUBLIC KEY-----\r\n \n-----END PUBLIC KEY-----\n")), QString());
}

TEST_F(RsaKeyTrustTest, StoreKeepsNormalisedKeysAndDismissalsAcrossRuns)
{
    const QString pem = newPublicKeyPem();
    auto &store = RsaKeyStore::instance();
    int notified = 0;
    // Counts the store's change signals, to tell real changes from calls that alter nothing.
    QObject::connect(&store, &RsaKeyStore::changed, [&] { ++notified; });

    awaitVoid(store.dismiss(QStringLiteral("a.example:7001")));
    awaitVoid(store.dismiss(QStringLiteral("a.example:7001"))); // already there: nothing written, no notification
    awaitVoid(store.dismiss(QStringLiteral("b.example:7001")));
    // Three calls but two changes, as the repeated dismissal does not count.
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(prefs().value(QStringLiteral("dismissedRsaKeysV1")).toString(),
              QStringLiteral("a.example:7001\nb.example:7001"));

    // A key without a body is turned down, and the refusal must change nothing: no signal is sent
    // and the dismissal stays.
    EXPECT_FALSE(*awaitTask(store.saveKey(QStringLiteral("-----BEGIN PUBLIC KEY-----\n-----END PUBLIC KEY-----"),
                                          QStringLiteral("a.example:7001"))));
    EXPECT_EQ(notified, 2);
    EXPECT_TRUE(store.isDismissed(QStringLiteral("a.example:7001")));

    // Saving a key for a server drops its dismissal.
    ASSERT_TRUE(*awaitTask(store.saveKey(QString(pem).replace(QLatin1Char('\n'), QStringLiteral("\r\n")),
                                         QStringLiteral("a.example:7001"))));
    // Saving the key and dropping the dismissal are announced together, by a single signal.
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(store.getSaved(QStringLiteral("a.example:7001")), normalizePem(pem));
    EXPECT_FALSE(store.isDismissed(QStringLiteral("a.example:7001")));
    // The answer is an optional holding the dismissed authority itself, not a plain bool.
    EXPECT_EQ(store.isDismissed(QStringLiteral("b.example:7001")), QStringLiteral("b.example:7001"));
    // In the preferences the pins form one JSON object, with the authority as name and the
    // normalised key as value.
    const auto saved = json::parse(prefs().value(QStringLiteral("savedRsaKeysV1")).toString());
    ASSERT_TRUE(saved && saved->is_object());
    EXPECT_EQ(json::toQt((*saved)["a.example:7001"].get<std::string>()), normalizePem(pem));

    // A later run reads both back; blank lines in the dismissal list are dropped.
    prefs().setValue(QStringLiteral("dismissedRsaKeysV1"), QStringLiteral("\n  c.example  \n\n b.example:7001\n"));
    // The preference is changed first, so the new store reads the edited list. `store` refers to
    // the old object, so the checks from here on go through `again`.
    ServiceRegistry::destroyAllForTests();
    auto &again = RsaKeyStore::instance();
    EXPECT_EQ(again.getSaved(QStringLiteral("a.example:7001")), normalizePem(pem));
    EXPECT_TRUE(again.isDismissed(QStringLiteral("c.example")));
    EXPECT_TRUE(again.isDismissed(QStringLiteral("b.example:7001")));
    EXPECT_FALSE(again.isDismissed(QStringLiteral("a.example:7001")));
}

TEST_F(RsaKeyTrustTest, DamagedSettingsReadAsNothingSaved)
{
    prefs().setValue(QStringLiteral("savedRsaKeysV1"), QStringLiteral("[not an object"));
    prefs().setValue(QStringLiteral("dismissedRsaKeysV1"), QStringLiteral("  \n \n"));
    auto &store = RsaKeyStore::instance();
    EXPECT_TRUE(store.savedKeys().isEmpty());
    // Blank lines in the setting must not turn into an entry that an empty or blank authority
    // would match.
    EXPECT_FALSE(store.isDismissed(QString()));
    EXPECT_FALSE(store.isDismissed(QStringLiteral(" ")));
}

TEST_F(RsaKeyTrustTest, TrustDecisionsFollowWhatTheUserChose)
{
    auto &trust = RsaKeyTrustService::instance();
    auto &store = RsaKeyStore::instance();
    const QString server = QStringLiteral("chat.example:7001");
    const QString key = newPublicKeyPem();
    const QString other = newPublicKeyPem();

    // First contact, with and without a key to show.
    auto first = trust.check(server, key);
    EXPECT_EQ(first.kind(), RsaKeyCheckKind::firstTime);
    EXPECT_FALSE(first.dismissed());
    EXPECT_TRUE(first.wantsFirstConnectPrompt());
    EXPECT_EQ(first.liveFingerprint(), keyFingerprint(key));
    EXPECT_EQ(first.savedFingerprint(), std::nullopt);
    // Without a live key there is nothing to show the user, so no prompt is wanted even on a first
    // contact.
    EXPECT_FALSE(trust.check(server, std::nullopt).wantsFirstConnectPrompt());

    // "Don't Save": asked no more, still first time.
    awaitVoid(store.dismiss(server));
    // A result is a snapshot, so check() has to be called again to see the dismissal.
    first = trust.check(server, key);
    EXPECT_EQ(first.kind(), RsaKeyCheckKind::firstTime);
    EXPECT_TRUE(first.dismissed());
    EXPECT_FALSE(first.wantsFirstConnectPrompt());

    // Saved: the same key in another text form matches; a failed fetch matches the saved key.
    ASSERT_TRUE(*awaitTask(store.saveKey(key, server)));
    EXPECT_EQ(trust.check(server, QString(key).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))).kind(),
              RsaKeyCheckKind::matches);
    const auto unreachable = trust.check(server, std::nullopt);
    EXPECT_EQ(unreachable.kind(), RsaKeyCheckKind::matches);
    // The saved key is still reported when no live one could be fetched.
    EXPECT_EQ(unreachable.savedPem(), normalizePem(key));

    // Another key: changed, with both fingerprints; accepting it makes the next check match.
    const auto changed = trust.check(server, other);
    EXPECT_EQ(changed.kind(), RsaKeyCheckKind::changed);
    EXPECT_EQ(changed.liveFingerprint(), keyFingerprint(other));
    EXPECT_EQ(changed.savedFingerprint(), keyFingerprint(key));
    // The key is taken from the result itself, so what gets pinned is the very key that was
    // checked.
    ASSERT_TRUE(*awaitTask(store.saveKey(*changed.livePem(), server)));
    EXPECT_EQ(trust.check(server, other).kind(), RsaKeyCheckKind::matches);
    // The roles are now swapped: the key that was trusted before counts as the changed one.
    EXPECT_EQ(trust.check(server, key).kind(), RsaKeyCheckKind::changed);
    // Pins are per server: the same key elsewhere is a first contact.
    EXPECT_EQ(trust.check(QStringLiteral("chat.example"), other).kind(), RsaKeyCheckKind::firstTime);

    // A pin that is no key at all is never taken for the server's key: the user is asked again.
    prefs().setValue(QStringLiteral("savedRsaKeysV1"), QStringLiteral("{\"garbled.example\":\"not a key\"}"));
    // Makes the next instance() read the garbled pin. `trust` and `store` belong to the old
    // services, so the check below fetches the service anew.
    ServiceRegistry::destroyAllForTests();
    EXPECT_EQ(RsaKeyTrustService::instance().check(QStringLiteral("garbled.example"), other).kind(),
              RsaKeyCheckKind::changed);

    // The earlier results are values of their own and can still be logged after the services are
    // gone.
    changed.log();
    EXPECT_EQ(logCount(QStringLiteral("RsaKeyTrustService check: changed (live=") + keyFingerprint(other)
                       + QStringLiteral(", saved=") + keyFingerprint(key) + QLatin1Char(')')),
              1);
    // A missing live key is written as "null" in the log.
    unreachable.log();
    EXPECT_EQ(logCount(QStringLiteral("RsaKeyTrustService check: matches (live=null, saved=")), 1);
}
