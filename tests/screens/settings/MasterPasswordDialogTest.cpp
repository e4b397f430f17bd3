// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/settings/security/MasterPasswordDialogState.h"

#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "services/l10n/ScopedLanguage.h"

using namespace pm;
using namespace pm::test;

namespace {
using M = MasterPasswordMode;
// Error and button texts are compared in English, so the language is set explicitly for each test.
class MasterPasswordDialogTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ScopedLanguage::set("en");
    }
};
} // namespace

// A row with several faults pins the order, because only the first is reported. Changing with no
// current password, a new one of "abc" and a confirmation of "x" fails three checks and names the
// missing current password; with "old" filled in, the length comes up next, before the mismatch.
TEST_F(MasterPasswordDialogTest, ChecksRunInTheirOrderOnTheTextsAsTyped)
{
    const struct {
        M mode;
        // UTF-16 literals match how QString counts: an emoji is a surrogate pair of two units, so
        // two of them reach the minimum of four, while an emoji and an "x" make three and are
        // refused.
        const char16_t *current, *next, *confirm;
        const char *error; // nullptr: accepted
    } cases[] = {
        {M::set, u"", u"abc", u"abc", "Master password must be at least 4 characters"},
        {M::set, u"", u"abcd", u"abcd", nullptr},
        {M::set, u"", u"abcd", u"abce", "The two passwords do not match"},
        {M::set, u"", u"abcd ", u"abcd", "The two passwords do not match"}, // never trimmed
        {M::change, u"", u"abc", u"x", "Please enter your master password"},
        {M::change, u"old", u"abc", u"x", "Master password must be at least 4 characters"},
        {M::change, u"old", u"new!", u"new!", nullptr},
        {M::disable, u"", u"", u"", "Please enter your master password"},
        {M::disable, u" ", u"", u"", nullptr},                                    // any text: the settings check it
        {M::set, u"", u"\U0001F600\U0001F600", u"\U0001F600\U0001F600", nullptr}, // 4 UTF-16 units
        {M::set, u"", u"\U0001F600x", u"\U0001F600x", "Master password must be at least 4 characters"},
    };
    for (const auto &c : cases) {
        const std::optional<QString> error = masterPasswordInputError(
            c.mode, QString::fromUtf16(c.current), QString::fromUtf16(c.next), QString::fromUtf16(c.confirm));
        if (c.error)
            EXPECT_EQ(error, QString::fromLatin1(c.error))
                << int(c.mode) << " " << QString::fromUtf16(c.next).toStdString();
        else
            EXPECT_EQ(error, std::nullopt) << int(c.mode) << " " << QString::fromUtf16(c.next).toStdString();
    }

    MasterPasswordDialogState state;
    state.setMode(int(M::disable));
    // The result carries only what the mode asks for, so the new password passed along here is
    // left out of the map.
    const QVariantMap disabled = state.submit(QStringLiteral("pw"), QStringLiteral("ignored"), QString()).toMap();
    EXPECT_EQ(disabled, (QVariantMap{{"currentPassword", "pw"}}));
    state.setMode(int(M::set));
    // An invalid QVariant stands for a refusal; the reason is then read from errorText().
    EXPECT_FALSE(state.submit(QString(), QStringLiteral("abc"), QStringLiteral("abc")).isValid());
    EXPECT_EQ(state.errorText(), QStringLiteral("Master password must be at least 4 characters"));
    // In this mode the current password is the one left out, even when a text is given for it.
    // Acceptance also clears the error of the attempt before.
    EXPECT_EQ(state.submit(QStringLiteral("typed"), QStringLiteral("abcd"), QStringLiteral("abcd")).toMap(),
              (QVariantMap{{"newPassword", "abcd"}}));
    EXPECT_EQ(state.errorText(), QString());
}

TEST_F(MasterPasswordDialogTest, TheDialogShowsTheModesFieldsKeepsErrorsInsideAndClosesWithTheResult)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
ThemeScope {
    id: root
    width: 700; height: 600
    property var outcome: "pending"
    MasterPasswordDialog {
        objectName: "dialog"
        onSubmitted: (result) => root.outcome = result
        onCancelled: root.outcome = "cancelled"
    }
}
)")) << harness.errors().toStdString();
    // The dialog is reached as a QObject by its objectName, which works whether it is open or
    // closed.
    QObject *dialog = harness.root()->findChild<QObject *>(QStringLiteral("dialog"));
    ASSERT_NE(dialog, nullptr);
    // Searches the items in the window, so it finds the dialog's fields only while the popup is
    // open.
    const auto field = [&](const char *name) {
        return findItem(harness.view().contentItem(), QString::fromLatin1(name));
    };
    // Read afresh on each call, because the property changes its type: a string at first and after
    // cancelling, a map after a submit.
    const auto outcome = [&] { return harness.root()->property("outcome"); };

    // Set: the new field has the focus; three characters keep the dialog open with the error.
    dialog->setProperty("mode", 0);
    QMetaObject::invokeMethod(dialog, "open");
    // The field may not exist right after open(), so it is checked for null before its focus is
    // asked.
    ASSERT_TRUE(waitUntil([&] { return field("masterPasswordNew") && field("masterPasswordNew")->hasActiveFocus(); }));
    EXPECT_FALSE(field("masterPasswordCurrent")->isVisible());
    harness.typeText(field("masterPasswordNew"), QStringLiteral("abc"));
    // Return submits just as the button does. The confirmation is still empty, but the length is
    // checked before the match, so the length is what the error names.
    harness.keyClick(Qt::Key_Return);
    // Gives a dialog that wrongly closes the chance to do so before its visibility is checked.
    processEvents();
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_TRUE(field("masterPasswordError")->isVisible());
    EXPECT_EQ(field("masterPasswordError")->property("text").toString(),
              QStringLiteral("Master password must be at least 4 characters"));
    QQuickItem *newField = field("masterPasswordNew"); // a closed popup is out of the window's tree
    newField->setProperty("text", QStringLiteral("abcd"));
    field("masterPasswordConfirm")->setProperty("text", QStringLiteral("abcd"));
    harness.click(field("masterPasswordSubmit"));
    // A map converts to an empty string, so the text stops being "pending" as soon as the result
    // arrives.
    ASSERT_TRUE(waitUntil([&] { return outcome().toString() != QLatin1String("pending"); }));
    EXPECT_EQ(outcome().toMap(), (QVariantMap{{"newPassword", "abcd"}}));
    // The result can arrive while the popup is still closing, so the end of the closing is awaited
    // separately.
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_EQ(newField->property("text").toString(), QString()) << "nothing typed stays behind";

    // Disable: only the current field, which takes the focus; a new opening has no old error.
    harness.root()->setProperty("outcome", QStringLiteral("pending"));
    // The same dialog object is reused in another mode, which is set before opening so that the
    // right field gets the focus.
    dialog->setProperty("mode", 2);
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(waitUntil([&] { return field("masterPasswordCurrent")->hasActiveFocus(); }));
    EXPECT_FALSE(field("masterPasswordNew")->isVisible());
    EXPECT_FALSE(field("masterPasswordConfirm")->isVisible());
    EXPECT_FALSE(field("masterPasswordError")->isVisible());
    // The text of the submit button follows the mode too.
    EXPECT_EQ(field("masterPasswordSubmit")->property("text").toString(), QStringLiteral("Disable Master Password"));
    harness.click(field("masterPasswordCancel"));
    // Cancelling goes through its own signal and hands over no password map.
    ASSERT_TRUE(waitUntil([&] { return outcome().toString() == QLatin1String("cancelled"); }));
}
