// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/settings/security/SecuritySettingsActions.h"

#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/JsonFilePreferences.h"
#include "services/api/applock/AppLockService.h"
#include "services/l10n/ScopedLanguage.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

#include <memory>

using namespace pm;
using namespace pm::test;

namespace {

// Sets, changes and disables the master password, through SecuritySettingsActions and through the
// QML tiles, and checks both the state of AppLockService and the message left in the snackbar. The
// services are single shared instances, so the fixture loads the lock anew for each test. A second
// fixture puts a preferences channel underneath that can refuse the password hash, to try out a
// failed write. Within a test the steps build on each other, each starting from the password the
// one before left.
class SecuritySettingsTest : public AppTest {
protected:
    void SetUp() override
    {
        // The base comes first: load() reads the lock's state from the preferences, which have to
        // be in place by then.
        AppTest::SetUp();
        ScopedLanguage::set("en");
        lock().load();
    }
    static AppLockService &lock() { return AppLockService::instance(); }
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    // A check that yields no value in the time allowed counts as not verified.
    static bool verify(const QString &pw) { return awaitTask(lock().verifyPassword(pw), 20000).value_or(false); }
    // Builds the map the password dialog hands over. A null argument leaves its key out instead of
    // storing an empty text: result(nullptr, "abcd") holds only newPassword, as when a first
    // password is set.
    static QVariantMap result(const char *current, const char *next)
    {
        QVariantMap r;
        if (current)
            r.insert(QStringLiteral("currentPassword"), QString::fromUtf8(current));
        if (next)
            r.insert(QStringLiteral("newPassword"), QString::fromUtf8(next));
        return r;
    }
};

/// The program's preferences file, except that it refuses the lock's hash while `refuseHash` is set,
/// as a full or read-only disk would.
class HashRefusingPreferences final : public platform::PreferencesChannel {
public:
    // The base and the wrapped file get the same channel name, so lookups for the ordinary
    // preferences find this object and its data still goes to the usual file.
    HashRefusingPreferences() : PreferencesChannel(platform::names::kPreferences), m_file(platform::names::kPreferences)
    {}
    // Static because the registry owns the channel once it is registered, and the tests keep no
    // pointer to it.
    static inline bool refuseHash = false;
    QVariant value(const QString &key) const override { return m_file.value(key); }
    bool contains(const QString &key) const override { return m_file.contains(key); }
    QStringList keys() const override { return m_file.keys(); }
    bool setValue(const QString &key, const QVariant &value) override
    {
        // Only a write of the lock's hash is refused, and it returns false without touching the
        // file. Other keys are still written, which is how a pair could end up half stored.
        return !(refuseHash && key == QLatin1String("lock_hash")) && m_file.setValue(key, value);
    }
    bool remove(const QString &key) override { return m_file.remove(key); }
    bool clear() override { return m_file.clear(); }
    QString filePath() const override { return m_file.filePath(); }
    void flush() const override { m_file.flush(); }
    void reload() override { m_file.reload(); }

private:
    runner::JsonFilePreferences m_file;
};

// Runs the same set-up on top of HashRefusingPreferences. The channel has to be registered before
// the base SetUp, which is why the call to the base comes last here.
class MasterPasswordStoreTest : public SecuritySettingsTest {
protected:
    void SetUp() override
    {
        // Registered first, the runner's own preferences step aside.
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("test"))
            .registerChannel(std::make_unique<HashRefusingPreferences>());
        SecuritySettingsTest::SetUp();
    }
    void TearDown() override
    {
        // The flag is static and outlives the test; left on, it would make the next test of this
        // fixture fail to store its password.
        HashRefusingPreferences::refuseHash = false;
        SecuritySettingsTest::TearDown();
    }
};

} // namespace

// A password that could not be stored is not claimed as set, and the one before still opens.
TEST_F(MasterPasswordStoreTest, APasswordTheStoreRefusesIsNotClaimedAndTheOldOneStays)
{
    SecuritySettingsActions actions;
    HashRefusingPreferences::refuseHash = true;
    // awaitVoid tells only that the task ended. Whether the password was taken is read from the
    // snackbar and the lock.
    ASSERT_TRUE(awaitVoid(actions.setOrChange(false, result(nullptr, "abcd")), 20000));
    EXPECT_EQ(snackbar(), QStringLiteral("Operation failed, please retry"));
    EXPECT_FALSE(lock().hasPassword());
    // The check above saw the state in memory; after load() the same question is put to what was
    // really stored.
    lock().load();
    EXPECT_FALSE(lock().hasPassword()) << "nothing half-written is left";

    // The same call now goes through, so the earlier failure left nothing behind that blocks a
    // later attempt.
    HashRefusingPreferences::refuseHash = false;
    ASSERT_TRUE(awaitVoid(actions.setOrChange(false, result(nullptr, "abcd")), 20000));
    EXPECT_EQ(snackbar(), QStringLiteral("Master password set"));
    HashRefusingPreferences::refuseHash = true;
    // The current password is right this time, so the failure comes from the store and not from
    // the password check.
    ASSERT_TRUE(awaitVoid(actions.setOrChange(true, result("abcd", "efgh")), 20000));
    EXPECT_EQ(snackbar(), QStringLiteral("Operation failed, please retry"));
    // Drops what is in memory, so that the checks below use the stored values.
    lock().load();
    // The hash alone being old would not be enough: "abcd" opens only if what was stored along
    // with it is unchanged as well.
    EXPECT_TRUE(verify(QStringLiteral("abcd"))) << "the stored pair is the old one";
    EXPECT_FALSE(verify(QStringLiteral("efgh")));
}

TEST_F(SecuritySettingsTest, SetChangeAndDisableGoThroughTheAppLockAndSayHowItWent)
{
    SecuritySettingsActions actions;
    ASSERT_TRUE(awaitVoid(actions.setOrChange(false, result(nullptr, "abcd")), 20000));
    EXPECT_TRUE(lock().hasPassword());
    EXPECT_EQ(snackbar(), QStringLiteral("Master password set"));

    // The password is "abcd" at this point, so a wrong current password must stop the change
    // before anything is replaced.
    ASSERT_TRUE(awaitVoid(actions.setOrChange(true, result("wrong", "efgh")), 20000));
    EXPECT_EQ(snackbar(), QStringLiteral("Incorrect master password"));
    EXPECT_TRUE(verify(QStringLiteral("abcd"))) << "the old password stays";

    ASSERT_TRUE(awaitVoid(actions.setOrChange(true, result("abcd", "efgh")), 20000));
    EXPECT_EQ(snackbar(), QStringLiteral("Master password changed"));
    EXPECT_TRUE(verify(QStringLiteral("efgh")));

    // This desktop has no biometrics: the flag stays off and the user is told why.
    ASSERT_TRUE(awaitVoid(actions.setBiometric(true)));
    EXPECT_EQ(snackbar(), QStringLiteral("Biometrics are unavailable on this device"));
    EXPECT_FALSE(lock().biometricEnabled());

    // "abcd" was replaced by "efgh" above, so a former password must not disable the lock.
    ASSERT_TRUE(awaitVoid(actions.disable(QStringLiteral("abcd")), 20000));
    EXPECT_EQ(snackbar(), QStringLiteral("Incorrect master password"));
    EXPECT_TRUE(lock().hasPassword());
    ASSERT_TRUE(awaitVoid(actions.disable(QStringLiteral("efgh")), 20000));
    EXPECT_EQ(snackbar(), QStringLiteral("Master password disabled"));
    EXPECT_FALSE(lock().hasPassword());
    EXPECT_FALSE(lock().biometricEnabled());

    // An empty map stands for the cancelled dialog. This call gives no task to wait for, so events
    // are processed before checking that nothing was set.
    actions.applySetOrChange(false, {}); // a cancelled dialog: nothing
    processEvents();
    EXPECT_FALSE(lock().hasPassword());
}

TEST_F(SecuritySettingsTest, APageLeftMeanwhileShowsNothingButTheChangeIsMade)
{
    // A marker: a message shown by the actions would replace it, so finding it again at the end
    // proves that they stayed silent.
    SnackbarService::instance().show(QStringLiteral("before"));
    auto actions = std::make_unique<SecuritySettingsActions>();
    // The task has been started but not awaited, so the object can be destroyed while the change
    // is under way.
    auto task = actions->setOrChange(false, result(nullptr, "abcd"));
    // From here the task may not use the object it came from. The lock is a service of its own, so
    // the password is still stored.
    actions.reset();
    ASSERT_TRUE(awaitVoid(std::move(task), 20000));
    EXPECT_TRUE(lock().hasPassword());
    EXPECT_EQ(snackbar(), QStringLiteral("before"));
}

TEST_F(SecuritySettingsTest, TheTilesFollowTheAppLockThroughSetAndDisable)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
import Pellmar.screens.settings
ThemeScope {
    width: 700; height: 700
    Column {
        width: 600
        MasterPasswordCard { width: 600 }
        BiometricUnlockRow { width: 600 }
        LockNowRow { width: 600 }
    }
    AlertLayer { }
}
)")) << harness.errors().toStdString();
    // Searches from the window's content item and not from the loaded root, so that the fields of
    // an open dialog are found as well as the tiles.
    const auto item = [&](const char *name) {
        return findItem(harness.view().contentItem(), QString::fromLatin1(name));
    };
    QQuickItem *setOrChange = item("masterPasswordSetOrChange");
    ASSERT_NE(setOrChange, nullptr);
    EXPECT_EQ(setOrChange->property("text").toString(), QStringLiteral("Set Master Password"));
    EXPECT_FALSE(item("masterPasswordDisable")->isVisible());
    // The biometric tile depends on a master password and shows up only once one is set.
    EXPECT_FALSE(item("biometricUnlockRow")->isVisible());
    // Without a master password Lock Now says how to set one and locks nothing.
    EXPECT_FALSE(item("lockNowRow")->property("lockSet").toBool());
    harness.click(item("lockNowRow"));
    EXPECT_TRUE(waitUntil([&] { return snackbar().startsWith(QLatin1String("No app lock is set.")); }));
    EXPECT_FALSE(lock().locked());

    harness.click(setOrChange);
    QQuickItem *fresh = nullptr;
    // `fresh` is looked up again on each try, because the field may not be there before the dialog
    // opens. Waiting for the focus makes sure that the dialog is ready for typing.
    ASSERT_TRUE(waitUntil([&] { return (fresh = item("masterPasswordNew")) && fresh->hasActiveFocus(); }));
    harness.typeText(fresh, QStringLiteral("abcd"));
    harness.typeText(item("masterPasswordConfirm"), QStringLiteral("abcd"));
    harness.click(item("masterPasswordSubmit"));
    ASSERT_TRUE(waitUntil([&] { return lock().hasPassword(); }, 20000));
    EXPECT_TRUE(waitUntil([&] { return snackbar() == QLatin1String("Master password set"); }));
    // The pointer from before is still used: the tile keeps its button and changes only the text.
    EXPECT_EQ(setOrChange->property("text").toString(), QStringLiteral("Change Master Password"));
    EXPECT_TRUE(item("masterPasswordDisable")->isVisible());
    EXPECT_TRUE(item("biometricUnlockRow")->isVisible());
    EXPECT_FALSE(item("biometricUnlockSwitch")->property("checked").toBool());
    EXPECT_TRUE(item("lockNowRow")->property("lockSet").toBool());

    // Disable: asked first, then the current password. The set dialog has gone first.
    QObject *dialog = harness.root()->findChild<QObject *>(QStringLiteral("masterPasswordDialog"));
    ASSERT_NE(dialog, nullptr);
    // The password can be set before the dialog has finished closing, and a click made then could
    // land on the dialog and not on the tile.
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    harness.click(item("masterPasswordDisable"));
    // Disabling asks for a confirmation first; the wait covers both the alert being counted as
    // open and its button being visible to click.
    ASSERT_TRUE(waitUntil([&] {
        return AlertService::instance().openCount() == 1 && harness.findVisible(QStringLiteral("alertButton_1"));
    }));
    harness.click(harness.findVisible(QStringLiteral("alertButton_1")));
    QQuickItem *current = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (current = item("masterPasswordCurrent")) && current->hasActiveFocus(); }));
    // The same dialog now asks only for the current password, so the field for a new one is
    // hidden.
    EXPECT_FALSE(item("masterPasswordNew")->isVisible());
    harness.typeText(current, QStringLiteral("abcd"));
    // Submits with the Return key, where the set dialog above was sent with its button.
    harness.keyClick(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !lock().hasPassword(); }, 20000));
    EXPECT_TRUE(waitUntil([&] { return snackbar() == QLatin1String("Master password disabled"); }));
    // The tiles go back to how they were at the start, with no reload of the page.
    EXPECT_FALSE(item("biometricUnlockRow")->isVisible());
    EXPECT_FALSE(item("lockNowRow")->property("lockSet").toBool());
}
