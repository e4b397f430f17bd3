// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "ServerFixture.h"
#include "TestKeys.h"
#include "services/api/session/RsaKeyStore.h"
#include "services/api/session/RsaKeyTrustService.h"
#include "services/api/session/ServerKeyDialogs.h"

#include <QQuickItem>
#include <QTest>

using namespace pm;
using namespace pm::test;

namespace {

// Drives the server key check and its dialog from end to end, against a fake server on loopback
// and a live QML window. A test that expects a dialog starts a coroutine that waits on the user,
// finds dialog items by object name, clicks or closes, then waits for the coroutine to fill an
// optional with its answer. Pins and dismissals are looked up under the host and port of the
// running server, so that text has to be rebuilt whenever the server is started again. The store
// and the trust service are process-wide singletons, so state left by one pass reaches the next
// unless it is cleared.
class KeyPromptTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        fixture.start();
        ASSERT_TRUE(harness.loadText("import QtQuick\nItem { width: 800; height: 600 }"))
            << harness.errors().toStdString();
        // The port can only be read once start() has run. The text must equal what authorityOf()
        // makes of the selected URL, or pins saved by a test would belong to some other server.
        authority = QStringLiteral("127.0.0.1:") + QString::number(fixture.server->httpPort());
    }
    void TearDown() override
    {
        // The app side goes down while the server object still exists; resetting the server first
        // would pull it away from client code that is still shutting down.
        AppTest::TearDown();
        fixture.server.reset();
    }
    // Gives null after five seconds without a dialog instead of failing, so callers have to check
    // the result.
    static QObject *waitForDialog()
    {
        waitUntil([] { return server_key_dialogs::openDialog() != nullptr; }, 5000);
        return server_key_dialogs::openDialog();
    }
    // Depth-first search that tests the item itself before its children and returns the first
    // match. A null item yields null, which lets dialogItem() pass on a popup item it could not
    // find.
    static QQuickItem *findIn(QQuickItem *item, const QString &name)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findIn(child, name))
                return found;
        }
        return nullptr;
    }
    /// Searches the dialog's own item tree (its rows and buttons come from repeaters).
    QQuickItem *dialogItem(const char *name)
    {
        QObject *dialog = waitForDialog();
        if (!dialog)
            return nullptr;
        auto *content = dialog->property("contentItem").value<QQuickItem *>();
        // The search starts at the parent of the content item, so it also reaches items that sit
        // beside the content rather than inside it.
        QQuickItem *popupItem = content ? content->parentItem() : nullptr;
        QQuickItem *found = nullptr;
        // Each poll searches again, because items may be created after the dialog opens. On a
        // timeout `found` holds the null of the last try, so the result of the wait need not be
        // looked at.
        waitUntil([&] { return (found = findIn(popupItem, QString::fromLatin1(name))) != nullptr; }, 5000);
        return found;
    }
    // The ASSERTs here leave only this helper; the calling test carries on after a failed press
    // and fails again at its next check.
    void press(const char *button)
    {
        QQuickItem *b = dialogItem(button);
        ASSERT_NE(b, nullptr) << button;
        // A click is aimed at the item's place in the window, so the button must be visible and
        // have a width first.
        ASSERT_TRUE(waitUntil([&] { return b->isVisible() && b->width() > 0; }, 5000));
        harness.click(b);
    }
    // A timeout is recorded as a failure and a default T is returned, so an empty optional is
    // never dereferenced. T therefore needs a default constructor.
    template <typename T>
    static T finish(std::optional<T> &slot)
    {
        EXPECT_TRUE(waitUntil([&] { return slot.has_value(); }, 10'000));
        return slot.value_or(T{});
    }

    FakeServerSelection fixture;
    QmlHarness harness;
    QString authority;
};

} // namespace

TEST_F(KeyPromptTest, RefusedChangedKeyStopsTheRestoreBeforeAnyCredentialIsSent)
{
    // A freshly made key that is not the server's, so the fetched key is bound to differ from the
    // pin.
    const QString pinned = newPublicKeyPem();
    ASSERT_TRUE(*awaitTask(RsaKeyStore::instance().saveKey(pinned, authority)));
    std::optional<RestoreKeyVerdict> verdict;
    // The lambda stays in a named variable because a coroutine lambda reaches its captures through
    // the closure object, which must outlive every suspension.
    auto body = [&]() -> QCoro::Task<void> {
        verdict = co_await RsaKeyTrustService::instance().verifyBeforeRestore(harness.root());
    };
    auto running = body();
    QQuickItem *title = dialogItem("serverKeyDialogTitle");
    // With a changed key, fingerprint 0 belongs to the key the server offers now and fingerprint 1
    // to the pinned one.
    QQuickItem *newKey = dialogItem("serverKeyFingerprint0");
    QQuickItem *oldKey = dialogItem("serverKeyFingerprint1");
    ASSERT_TRUE(title && newKey && oldKey);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Warning: Server RSA Encryption Key Changed"));
    EXPECT_EQ(newKey->property("text").toString(), keyFingerprint(fixture.server->publicKeyPem()));
    EXPECT_EQ(oldKey->property("text").toString(), keyFingerprint(pinned));

    press("serverKeyButton1"); // "Disconnect from Server"
    EXPECT_FALSE(finish(verdict).proceed);
    // The refusal leaves the old pin in place. The store keeps the normal form, hence the
    // comparison with normalizePem().
    EXPECT_EQ(RsaKeyStore::instance().getSaved(authority), normalizePem(pinned));
    for (const auto &r : fixture.server->requests())
        EXPECT_FALSE(r.request.path.startsWith(QStringLiteral("/auth/"))) << r.request.path.toStdString();
}

TEST_F(KeyPromptTest, AcceptedChangedKeyIsSavedAndTheRestoreGoesOn)
{
    ASSERT_TRUE(*awaitTask(RsaKeyStore::instance().saveKey(newPublicKeyPem(), authority)));
    awaitVoid(RsaKeyStore::instance().dismiss(authority)); // a dismissal that the save must drop
    // A token the server accepts, with the uid in the preferences and the token in the keychain,
    // gives the restore at the end a session to work from.
    const auto grant = fixture.server->state().issueToken(fixture.uid);
    prefs().setValue(QStringLiteral("auth_uid"), fixture.uid);
    keychain->items.insert(QStringLiteral("auth_token"), grant.token);

    std::optional<RestoreKeyVerdict> verdict;
    auto body = [&]() -> QCoro::Task<void> {
        verdict = co_await RsaKeyTrustService::instance().verifyBeforeRestore(harness.root());
    };
    auto running = body();
    press("serverKeyButton0"); // "Replace with New Key"
    EXPECT_TRUE(finish(verdict).proceed);
    EXPECT_EQ(RsaKeyStore::instance().getSaved(authority), normalizePem(fixture.server->publicKeyPem()));
    EXPECT_FALSE(RsaKeyStore::instance().isDismissed(authority));
    EXPECT_EQ(
        RsaKeyTrustService::instance().check(authorityOf(selectedBaseUrl()), fixture.server->publicKeyPem()).kind(),
        RsaKeyCheckKind::matches);

    // The verdict restores nothing by itself, so the test goes on to init() and the restore to
    // show that the accepted key does not stand in the way.
    ASSERT_TRUE(awaitVoid(AuthState::instance().init()));
    EXPECT_EQ(*awaitTask(AuthState::instance().restoreSavedSession(), 15'000), RestoreOutcome::restored);
}

TEST_F(KeyPromptTest, ChangedKeyWithTheViewGoneIsRefusedWithoutADialog)
{
    ASSERT_TRUE(*awaitTask(RsaKeyStore::instance().saveKey(newPublicKeyPem(), authority)));
    // With no view there is nowhere to ask, and the task has to finish by itself: a wait for a
    // dialog would run into the timeout.
    const auto verdict = awaitTask(RsaKeyTrustService::instance().verifyBeforeRestore(nullptr));
    ASSERT_TRUE(verdict);
    EXPECT_FALSE(verdict->proceed);
    EXPECT_EQ(server_key_dialogs::openDialog(), nullptr);
}

TEST_F(KeyPromptTest, UnreachableServerWithAPinnedKeyLetsTheRestoreGoOn)
{
    ASSERT_TRUE(*awaitTask(RsaKeyStore::instance().saveKey(fixture.server->publicKeyPem(), authority)));
    // The pin is the server's true key, but the 503 keeps it from being fetched, so the check runs
    // with a pin and no live key.
    fixture.server->route("GET", QStringLiteral("/get_rsa_pub"), [](fake::FakeServer &, const fake::Request &) {
        return fake::Response::text("down for maintenance", 503);
    });
    const auto verdict = awaitTask(RsaKeyTrustService::instance().verifyBeforeRestore(harness.root()));
    ASSERT_TRUE(verdict);
    EXPECT_TRUE(verdict->proceed);
    EXPECT_FALSE(verdict->pendingFirstKey);
    EXPECT_EQ(logCount(QStringLiteral("RsaKeyTrustService check: matches (live=null")), 1);
}

TEST_F(KeyPromptTest, FirstConnectionChoices)
{
    const RsaKeyCheckResult result = RsaKeyTrustService::instance().check(authorityOf(selectedBaseUrl()),
                                                                          fixture.server->publicKeyPem());
    ASSERT_TRUE(result.wantsFirstConnectPrompt());

    struct Case {
        // `answer` tells whether the connection goes on, `saved` whether a pin is left and
        // `dismissed` whether the prompt is put off for good. "Don't Save" gives true, false,
        // true; closing the dialog gives true, false, false.
        const char *button; // "escape" or "outside": closed without a button
        bool answer;
        bool saved;
        bool dismissed;
    };
    // "Save Key" has to stay last, since the check after the loop needs the pin it leaves.
    const Case cases[] = {
        {"serverKeyButton1", true, false, true}, // Don't Save
        {"escape", true, false, false},          // closed: asked again next time
        {"outside", true, false, false},         {"serverKeyButton0", false, false, false}, // Disconnect from Server
        {"serverKeyButton2", true, true, false},                                            // Save Key
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        awaitVoid(RsaKeyStore::instance().dismiss(QStringLiteral("unrelated")));
        ServiceRegistry::destroyAllForTests(); // forget pins and dismissals in memory
        // The stored copies are removed before the next instance() call builds a new store, which
        // would otherwise read the previous case's choice back in.
        prefs().remove(QStringLiteral("savedRsaKeysV1"));
        prefs().remove(QStringLiteral("dismissedRsaKeysV1"));
        std::optional<bool> answer;
        auto body = [&]() -> QCoro::Task<void> {
            answer = co_await RsaKeyTrustService::instance().promptFirstConnect(harness.root(), result);
        };
        auto running = body();
        QQuickItem *fp = dialogItem("serverKeyFingerprint0");
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(fp->property("text").toString(), keyFingerprint(fixture.server->publicKeyPem()));
        const QByteArray how(c.button);
        if (how == "escape" || how == "outside") {
            // press() waits for its button to be visible, but these two ways of closing have no
            // such wait of their own.
            ASSERT_TRUE(waitUntil([&] { return fp->isVisible(); }, 5000));
        }
        if (how == "escape")
            harness.keyClick(Qt::Key_Escape);
        else if (how == "outside")
            QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        else
            press(c.button);
        EXPECT_EQ(finish(answer), c.answer);
        EXPECT_EQ(RsaKeyStore::instance().getSaved(authority).has_value(), c.saved);
        EXPECT_EQ(RsaKeyStore::instance().isDismissed(authority).has_value(), c.dismissed);
        // The old dialog must be gone before the next pass, or waitForDialog() could return it in
        // place of the new one.
        waitUntil([] { return server_key_dialogs::openDialog() == nullptr; }, 5000);
    }
    // A server whose key was saved is not asked about again.
    const auto again = RsaKeyTrustService::instance().check(authorityOf(selectedBaseUrl()),
                                                            fixture.server->publicKeyPem());
    EXPECT_EQ(again.kind(), RsaKeyCheckKind::matches);
}

TEST_F(KeyPromptTest, FirstContactIsAskedBeforeTheSavedSessionIsSealedWithTheKey)
{
    for (const char *button : {"serverKeyButton2", "serverKeyButton0"}) {
        SCOPED_TRACE(button);
        prefs().remove(QStringLiteral("savedRsaKeysV1"));
        ServiceRegistry::destroyAllForTests();
        fixture.start();
        // A restarted server may listen on another port, so the authority is worked out again.
        authority = QStringLiteral("127.0.0.1:") + QString::number(fixture.server->httpPort());
        std::optional<RestoreKeyVerdict> verdict;
        auto body = [&]() -> QCoro::Task<void> {
            verdict = co_await RsaKeyTrustService::instance().verifyBeforeRestore(harness.root());
        };
        auto running = body();
        press(button);
        ASSERT_TRUE(waitUntil([&] { return verdict.has_value(); }, 10'000));
        // The user has answered by now, so no first key is left pending, whichever button was
        // pressed.
        EXPECT_FALSE(verdict->pendingFirstKey);
        const bool saved = QByteArray(button) == "serverKeyButton2";
        EXPECT_EQ(verdict->proceed, saved);
        EXPECT_EQ(RsaKeyStore::instance().getSaved(authority).has_value(), saved);
        waitUntil([] { return server_key_dialogs::openDialog() == nullptr; }, 5000);
    }
}
