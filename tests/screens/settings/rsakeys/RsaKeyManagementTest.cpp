// SPDX-License-Identifier: GPL-3.0-or-later
// The RSA key management page: the current server's saved key, the live key viewed and saved,
// and the saved keys listed, copied and deleted, against the fake server's key.
#include "../../auth/LoginTestSupport.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "screens/settings/rsakeys/RsaKeyManagementState.h"
#include "services/api/session/RsaKeyStore.h"
#include "services/api/session/RsaKeyTrust.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

// Shares the store, a page state that has finished loading, and a way to get a valid key the
// server no longer uses. Tests act through the state, then check the store, the model's rows and
// the snackbar separately.
class RsaKeyManagementTest : public LoginTest {
protected:
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    static RsaKeyStore &store() { return RsaKeyStore::instance(); }
    // Creating the state is enough to start its loading. The caller owns it, which lets a test
    // destroy it in the middle of a fetch.
    std::unique_ptr<RsaKeyManagementState> loaded()
    {
        auto state = std::make_unique<RsaKeyManagementState>();
        // EXPECT is used because gtest's ASSERT macros return without a value and so can't be used
        // in a function that returns one.
        EXPECT_TRUE(waitUntil([&] { return !state->loading(); }, 10'000));
        return state;
    }
    static QStringList authorities(RsaKeyManagementState &state)
    {
        // Authorities are read through the model's role in row order, so comparing the list checks
        // sorting as well as content.
        QStringList out;
        for (int i = 0; i < state.keys()->rowCount(); ++i)
            out << state.keys()->index(i).data(SavedRsaKeyModel::AuthorityRole).toString();
        return out;
    }
    // A valid key that is not the server's any more: the server moves to a new key.
    QString rotatedAwayKey()
    {
        // The old key has to be read before the rotation, after which the server gives out the new
        // one.
        const QString old = server->publicKeyPem();
        server->rotateKey();
        EXPECT_NE(normalizePem(old), normalizePem(server->publicKeyPem()));
        return old;
    }
};

TEST_F(RsaKeyManagementTest, SavingTheLiveKeyPinsItUnderTheAuthorityAndClearsItsDismissal)
{
    // The authority is dismissed first, so that the check after the save can see the dismissal go.
    ASSERT_TRUE(awaitVoid(store().dismiss(authority()), 5000));
    auto state = loaded();
    // The tester watches the model's signals and aborts on an inconsistent one, so it has to be
    // attached before the save changes the rows.
    QAbstractItemModelTester tester(state->keys(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(state->currentAuthority(), authority());
    EXPECT_EQ(state->keys()->rowCount(), 0);
    EXPECT_TRUE(state->currentSavedFingerprint().isEmpty());

    ASSERT_TRUE(awaitVoid(state->saveLiveKey(), 15'000));
    const QString sha = keyFingerprint(server->publicKeyPem());
    EXPECT_EQ(store().getSaved(authority()), normalizePem(server->publicKeyPem()));
    EXPECT_FALSE(store().isDismissed(authority()).has_value());
    EXPECT_EQ(snackbar(), QStringLiteral("Current server key saved. SHA: ") + sha);
    // The store's notice reloads the page.
    ASSERT_TRUE(waitUntil([&] { return state->keys()->rowCount() == 1; }, 5000));
    EXPECT_EQ(state->currentSavedFingerprint(), sha);
    EXPECT_EQ(state->keys()->index(0).data(SavedRsaKeyModel::FingerprintRole).toString(), sha);
    EXPECT_FALSE(state->busy());
}

// Viewing passes title, normalized key and fingerprint to the dialog signal and leaves the store
// alone. Failed fetches are then tried through saving, where a bad answer could do harm by being
// stored.
TEST_F(RsaKeyManagementTest, ViewingTheLiveKeySavesNothingAndAFailedFetchSaysSo)
{
    auto state = loaded();
    QSignalSpy dialogs(state.get(), &RsaKeyManagementState::keyDialogRequested);
    ASSERT_TRUE(awaitVoid(state->viewCurrentKey(), 15'000));
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0][0].toString(), QStringLiteral("View Current Key SHA"));
    EXPECT_EQ(dialogs[0][1].toString(), normalizePem(server->publicKeyPem()));
    EXPECT_EQ(dialogs[0][2].toString(), keyFingerprint(server->publicKeyPem()));
    EXPECT_FALSE(store().getSaved(authority()).has_value());

    // Refused, or not a key at all: the network message, nothing saved.
    for (const QByteArray &body : {QByteArray("nope"), QByteArray()}) {
        // "nope" arrives with 200, a successful answer that isn't a key; the empty body arrives
        // with 503. Both must end in the same message.
        const int status = body.isEmpty() ? 503 : 200;
        server->route("GET", QStringLiteral("/get_rsa_pub"), [body, status](fake::FakeServer &, const fake::Request &) {
            return fake::Response::text(body, status);
        });
        // Both rounds expect the same text, so without this reset the second could pass on the
        // message left by the first.
        SnackbarService::instance().show(QStringLiteral("before"));
        ASSERT_TRUE(awaitVoid(state->saveLiveKey(), 15'000));
        EXPECT_EQ(snackbar(), QStringLiteral("Failed to fetch the server RSA key. Check your network connection."));
        EXPECT_FALSE(store().getSaved(authority()).has_value());
        // The failure path must release busy too, or the page would stay blocked after one bad
        // fetch.
        EXPECT_FALSE(state->busy());
    }
}

// The state is destroyed while its task still waits for the server. The task must nevertheless
// finish, without touching the destroyed state, the store or the snackbar.
TEST_F(RsaKeyManagementTest, APageClosedDuringTheFetchSavesAndSaysNothing)
{
    server->route("GET", QStringLiteral("/get_rsa_pub"), [](fake::FakeServer &s, const fake::Request &) {
        auto r = fake::Response::text(s.publicKeyPem().toUtf8());
        // The delay keeps the answer away until the state has been reset.
        r.delayMs = 300;
        return r;
    });
    for (const bool save : {true, false}) {
        auto state = loaded();
        SnackbarService::instance().show(QStringLiteral("before"));
        auto task = save ? state->saveLiveKey() : state->viewCurrentKey();
        // The task is already running before it is awaited, which is why busy is set here.
        EXPECT_TRUE(state->busy());
        // This must come before the await; the other way round, the fetch would end with the page
        // still alive.
        state.reset();
        ASSERT_TRUE(awaitVoid(std::move(task), 15'000));
        EXPECT_EQ(snackbar(), QStringLiteral("before"));
        EXPECT_FALSE(store().getSaved(authority()).has_value());
    }
}

TEST_F(RsaKeyManagementTest, RowsFollowTheStoreInCodeUnitOrder)
{
    const QString key = rotatedAwayKey();
    // Saved in an order that differs from the expected one, so insertion order can't pass. By code
    // unit 'A' (65) comes before 'a' (97) and 'b' (98), so "A.example" leads.
    for (const char *authority : {"b.example", "a.example:8080", "A.example"})
        ASSERT_TRUE(awaitTask(store().saveKey(key, QString::fromLatin1(authority)), 5000));
    auto state = loaded();
    QAbstractItemModelTester tester(state->keys(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(authorities(*state), (QStringList{"A.example", "a.example:8080", "b.example"}));
    // None of the three is the current server's authority, so saved keys for others must not show
    // as its own.
    EXPECT_TRUE(state->currentSavedFingerprint().isEmpty());
    // A change made elsewhere shows at once.
    ASSERT_TRUE(awaitVoid(store().removeKey(QStringLiteral("a.example:8080")), 5000));
    ASSERT_TRUE(waitUntil([&] { return state->keys()->rowCount() == 2; }, 5000));
    EXPECT_EQ(authorities(*state), (QStringList{"A.example", "b.example"}));
}

/// The page on screen: its alerts are answered through their buttons.
class RsaKeyManagementPageTest : public RsaKeyManagementTest {
protected:
    void SetUp() override
    {
        RsaKeyManagementTest::SetUp();
        ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
import Pellmar.screens.settings
ThemeScope {
    width: 700; height: 800
    RsaKeyManagementPage { objectName: "page" }
    AlertLayer { }
}
)")) << harness.errors().toStdString();
        // The page is found by its object name and opened by invoking "open", as loading the QML
        // doesn't show it by itself.
        QMetaObject::invokeMethod(harness.root()->findChild<QObject *>(QStringLiteral("page")), "open");
        ASSERT_TRUE(waitUntil([&] { return item("rsaViewCurrent") != nullptr; }, 10'000));
    }
    void TearDown() override
    {
        // The harness is a member and outlives TearDown, so the QML is unloaded here, while what
        // the base class set up is still in place.
        harness.view().setSource(QUrl());
        RsaKeyManagementTest::TearDown();
    }
    QQuickItem *item(const char *name) { return harness.findVisible(QString::fromLatin1(name)); }
    /// Waits for the one alert and presses its button; the alert's message.
    QString answer(int button)
    {
        QQuickItem *b = nullptr;
        const QString name = QStringLiteral("alertButton_") + QString::number(button);
        // Both conditions are needed: one alert counted as open, and its button actually visible.
        // The lambda also stores the button for the click.
        EXPECT_TRUE(waitUntil(
            [&] { return AlertService::instance().openCount() == 1 && (b = harness.findVisible(name)); }, 10'000));
        // After a timeout there is nothing to click, so the failed check ends in an empty message,
        // not a null click.
        if (!b)
            return {};
        QQuickItem *message = harness.findVisible(QStringLiteral("alertMessage"));
        // The text is copied before the click, since the click closes the alert that shows it.
        const QString text = message ? message->property("text").toString() : QString();
        harness.click(b);
        // Waiting for the alert to go keeps a following answer() from finding this one again.
        EXPECT_TRUE(waitUntil([] { return AlertService::instance().openCount() == 0; }, 10'000));
        return text;
    }
    QmlHarness harness{QmlHarness::Animations::Off};
};

// A saved key that differs from the live one must be replaced by choice, with both fingerprints
// shown in the question.
TEST_F(RsaKeyManagementPageTest, ADifferentLiveKeyReplacesTheSavedOneOnlyWhenConfirmed)
{
    const QString old = rotatedAwayKey();
    ASSERT_TRUE(awaitTask(store().saveKey(old, authority()), 5000));
    ASSERT_TRUE(waitUntil([&] { return item("rsaCurrentSavedSha") != nullptr; }, 10'000));
    EXPECT_EQ(item("rsaCurrentSavedSha")->property("text").toString(), keyFingerprint(old));

    // The second round also proves the first: the question comes up again with the old
    // fingerprint, so Cancel left the saved key in place.
    for (const int button : {0, 1}) { // Cancel, then Replace Key
        harness.click(item("rsaSaveCurrent"));
        const QString message = answer(button);
        EXPECT_TRUE(message.contains(keyFingerprint(old))) << message.toStdString();
        EXPECT_TRUE(message.contains(keyFingerprint(server->publicKeyPem()))) << message.toStdString();
    }
    ASSERT_TRUE(
        waitUntil([&] { return store().getSaved(authority()) == normalizePem(server->publicKeyPem()); }, 10'000));
    // The store changes first and the page follows through its notice, so the shown fingerprint
    // gets a wait of its own.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *sha = item("rsaCurrentSavedSha");
        return sha && sha->property("text").toString() == keyFingerprint(server->publicKeyPem());
    }));
    // The same key again saves without asking.
    SnackbarService::instance().show(QStringLiteral("before"));
    harness.click(item("rsaSaveCurrent"));
    // The snackbar was set to "before", so this text must come from the second save, and no alert
    // may be open by then.
    ASSERT_TRUE(waitUntil([] { return snackbar().startsWith(QStringLiteral("Current server key saved")); }, 10'000));
    EXPECT_EQ(AlertService::instance().openCount(), 0);
}

TEST_F(RsaKeyManagementPageTest, DeletingAsksFirstAndClearsTheCurrentServersSha)
{
    ASSERT_TRUE(awaitTask(store().saveKey(server->publicKeyPem(), authority()), 5000));
    const QString row = QStringLiteral("rsaKeyRow_") + authority();
    ASSERT_TRUE(waitUntil([&] { return harness.findVisible(row) != nullptr; }, 10'000));
    // Every row has a delete button with this same name, so the search starts from the row and not
    // from the whole page.
    QQuickItem *del = findItem(harness.findVisible(row), QStringLiteral("rsaKeyDelete"));
    ASSERT_NE(del, nullptr);

    harness.click(del);
    EXPECT_EQ(answer(0),
              QStringLiteral("Delete the saved RSA key for server ") + authority()
                  + QStringLiteral("? The key will no longer be verified after deletion."));
    EXPECT_TRUE(store().getSaved(authority()).has_value());

    // The cancelled question left the row as it was, so the same button can be clicked again.
    harness.click(del);
    answer(1);
    ASSERT_TRUE(waitUntil([&] { return item("rsaNoKeys") != nullptr; }, 10'000));
    EXPECT_FALSE(store().getSaved(authority()).has_value());
    // Deleting the current server's key must clear its fingerprint at the top as well as its row.
    EXPECT_EQ(item("rsaCurrentSavedSha"), nullptr);
}

TEST_F(RsaKeyManagementPageTest, WhileFetchingOnlyTheCurrentKeyButtonsWait)
{
    // The row belongs to another authority, so its buttons have no part in the fetch for the
    // current server.
    ASSERT_TRUE(awaitTask(store().saveKey(rotatedAwayKey(), QStringLiteral("z.example")), 5000));
    ASSERT_TRUE(waitUntil([&] { return harness.findVisible(QStringLiteral("rsaKeyRow_z.example")) != nullptr; }));
    server->route("GET", QStringLiteral("/get_rsa_pub"), [](fake::FakeServer &s, const fake::Request &) {
        auto r = fake::Response::text(s.publicKeyPem().toUtf8());
        // Long enough for the button checks below to run while the fetch is still open.
        r.delayMs = 1500;
        return r;
    });
    harness.click(item("rsaViewCurrent"));
    // The click only starts the fetch, so the disabled state is waited for; the save button is
    // then checked at once because both wait on the same fetch.
    ASSERT_TRUE(waitUntil([&] { return !item("rsaViewCurrent")->isEnabled(); }));
    EXPECT_FALSE(item("rsaSaveCurrent")->isEnabled());
    QQuickItem *rowItem = harness.findVisible(QStringLiteral("rsaKeyRow_z.example"));
    for (const char *button : {"rsaKeyView", "rsaKeyCopy", "rsaKeyDelete"})
        EXPECT_TRUE(findItem(rowItem, QString::fromLatin1(button))->isEnabled()) << button;

    // The key dialog shows the live key; copying leaves it open.
    QObject *dialog = harness.root()->findChild<QObject *>(QStringLiteral("rsaKeyDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }, 10'000));
    // An open dialog means the fetch has ended, so the button must be usable again.
    EXPECT_TRUE(item("rsaViewCurrent")->isEnabled());
    EXPECT_EQ(dialog->property("fingerprint").toString(), keyFingerprint(server->publicKeyPem()));
    harness.click(item("rsaDialogCopySha"));
    // Either result of the copy is accepted, so the test doesn't depend on a working clipboard;
    // what counts is that the dialog stays open.
    ASSERT_TRUE(
        waitUntil([] { return snackbar() == QLatin1String("Copied") || snackbar().startsWith(u"Copy failed"); }));
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_FALSE(store().getSaved(authority()).has_value());
}

} // namespace
