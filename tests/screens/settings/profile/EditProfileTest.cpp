// SPDX-License-Identifier: GPL-3.0-or-later
// The profile editor: what a save sends, in which order, and what the form and the server hold
// after it, against the fake server's profile calls.
#include "../../auth/LoginTestSupport.h"
#include "QmlHarness.h"
#include "screens/settings/profile/EditProfileState.h"
#include "services/api/session/PasswordLogin.h"
#include "shell/alerts/SnackbarService.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

using C = ProfileChange;

// The lists are compared as wholes, so the row that edits everything also fixes the call order:
// sign, introduction, email, public email, privacy, avatar.
TEST(ProfileChanges, OnlyWhatDiffersInTheCallOrder)
{
    // The introduction starts empty and all three switches start on, so a row that sets a switch
    // to false makes a real difference.
    const ProfileFields base{QStringLiteral("a@x.org"), QStringLiteral("sign"), QString(), true, true, true};
    struct Case {
        const char *name;
        std::function<void(ProfileFields &)> edit;
        bool avatar;
        QList<ProfileChange> expected;
    };
    const Case cases[] = {
        {"nothing", [](ProfileFields &) {}, false, {}},
        {"sign differing by blanks only", [](ProfileFields &f) { f.sign = QStringLiteral("  sign \n"); }, false, {}},
        {"sign cleared", [](ProfileFields &f) { f.sign = QStringLiteral("   "); }, false, {C::sign}},
        {"email emptied", [](ProfileFields &f) { f.email.clear(); }, false, {}},
        {"email changed", [](ProfileFields &f) { f.email = QStringLiteral(" b@x.org "); }, false, {C::email}},
        {"one switch", [](ProfileFields &f) { f.showOnlineStatus = false; }, false, {C::privacy}},
        {"both switches, one call",
         [](ProfileFields &f) {
             f.showOnlineStatus = false;
             f.showReadStatus = false;
         },
         false,
         {C::privacy}},
        {"everything",
         [](ProfileFields &f) {
             f.sign = QStringLiteral("new");
             f.introduction = QStringLiteral("intro");
             f.email = QStringLiteral("c@x.org");
             f.publicEmail = false;
             f.showReadStatus = false;
         },
         true,
         {C::sign, C::introduction, C::email, C::publicEmail, C::privacy, C::avatar}},
    };
    for (const Case &c : cases) {
        // Each row edits a fresh copy, so no edit carries over to the next row.
        ProfileFields form = base;
        c.edit(form);
        EXPECT_EQ(pendingProfileChanges(base, form, c.avatar), c.expected) << c.name;
    }
}

// The order matters twice: it is the order in which a full save must call, and index i is bit i of
// the mask in the refusal test. That test also spells the bits out as 1 to 32, so a new or moved
// path must be matched there.
const QStringList kPaths{QStringLiteral("/auth/change_sign"),    QStringLiteral("/auth/change_introduction"),
                         QStringLiteral("/auth/change_email"),   QStringLiteral("/auth/change_public_email"),
                         QStringLiteral("/auth/change_privacy"), QStringLiteral("/avatar/upload_user_avatar")};

// Gives each test a logged-in alice, a loaded profile and a small picture on disk. A test notes
// the length of the server's log, saves, then compares the calls logged since with the fields the
// server holds.
class EditProfileTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        const auto outcome = awaitTask(
            passwordLogin(selectedBaseUrl(), QStringLiteral("alice"), QStringLiteral("pw-alice")), 15'000);
        // Two layers are checked: an outcome must have arrived at all, and what it holds must test
        // false, which is how a login without an error looks.
        ASSERT_TRUE(outcome.has_value() && !*outcome);
        // Forms are built right after this and checked without waiting, so the profile must
        // already be in AuthState.
        ASSERT_TRUE(awaitVoid(AuthState::instance().refreshProfile(), 10'000));
        ASSERT_TRUE(AuthState::instance().profile().has_value());
        picture = homePath() + QStringLiteral("/avatar.png");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The .png suffix picks the format. Even the PNG signature takes 8 bytes, so the file is
        // sure to exceed the 4-byte limit used below.
        ASSERT_TRUE(image.save(picture));
    }
    static EditProfilePorts ports(std::optional<qint64> limit = std::nullopt)
    {
        EditProfilePorts p;
        // The limit is captured by value because the port is called after this function has
        // returned. By default it yields nullopt, with which the picture is accepted.
        p.maxAvatarBytes = [limit] { return limit; };
        return p;
    }
    /// The profile calls the server got since `from`, by path.
    QStringList callsSince(qsizetype from) const
    {
        QStringList out;
        const auto &log = server->requests();
        // The log holds every request, so other traffic, such as a profile refresh, is filtered
        // out and log order is kept.
        for (qsizetype i = from; i < log.size(); ++i)
            if (kPaths.contains(log[i].request.path))
                out << log[i].request.path;
        return out;
    }
    QByteArray lastInner(const QString &path) const
    {
        const QList<fake::LoggedRequest> calls = server->requestsTo(path);
        // A path that was never called gives an empty body, in which no field name is found.
        return calls.isEmpty() ? QByteArray() : calls.last().innerText;
    }
    Json serverFields() const
    {
        const Json &all = server->state().table(QStringLiteral("profile_fields"));
        // Fields are filed under the user id as text. A user without an entry gives an empty
        // object, so value() then returns the caller's default.
        return all.is_object() ? all.value(std::to_string(uid), Json::object()) : Json::object();
    }
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    QString picture;
};

TEST_F(EditProfileTest, NothingChangedSendsNothingAndCloses)
{
    EditProfileState form(ports());
    ASSERT_TRUE(form.loaded());
    EXPECT_EQ(form.username(), QStringLiteral("alice"));
    QSignalSpy closed(&form, &EditProfileState::closeRequested);
    const qsizetype before = server->requests().size();
    // Alice starts without a sign, so blanks are no difference. The save still reports success and
    // asks to close, though it makes no call.
    form.setSign(QStringLiteral("   "));
    ASSERT_TRUE(awaitVoid(form.saveChanges(), 15'000));
    EXPECT_TRUE(callsSince(before).isEmpty());
    EXPECT_EQ(snackbar(), QStringLiteral("Profile updated"));
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(EditProfileTest, PrivacySendsOnlyTheMovedSwitchesReadStatusFirst)
{
    EditProfileState form(ports());
    form.setShowOnlineStatus(false);
    qsizetype before = server->requests().size();
    ASSERT_TRUE(awaitVoid(form.saveChanges(), 15'000));
    EXPECT_EQ(callsSince(before), QStringList{QStringLiteral("/auth/change_privacy")});
    // The body must name the switch that moved and leave out the other one, not repeat its old
    // value.
    const QByteArray one = lastInner(QStringLiteral("/auth/change_privacy"));
    EXPECT_TRUE(one.contains("\"show_online_status\":false")) << one.constData();
    EXPECT_FALSE(one.contains("show_read_status")) << one.constData();

    // The test runs no refresh in between: after a save, a new form must open with the saved
    // value.
    EditProfileState again(ports());
    EXPECT_FALSE(again.showOnlineStatus());
    again.setShowOnlineStatus(true);
    again.setShowReadStatus(false);
    ASSERT_TRUE(awaitVoid(again.saveChanges(), 15'000));
    const QByteArray both = lastInner(QStringLiteral("/auth/change_privacy"));
    // The order is read from the raw body, since the stored fields below tell the values but not
    // the sequence.
    EXPECT_LT(both.indexOf("show_read_status"), both.indexOf("show_online_status")) << both.constData();
    // Each default is the opposite of the expected value, so a field the server never stored fails
    // the check.
    EXPECT_EQ(serverFields().value("show_read_status", true), false);
    EXPECT_EQ(serverFields().value("show_online_status", false), true);
}

TEST_F(EditProfileTest, ARemovedPictureIsNotSentAndAnOversizedOneIsRefused)
{
    EditProfileState form(ports(4)); // a 4-byte limit: the picture is larger
    EXPECT_FALSE(form.setPendingAvatarPath(picture));
    EXPECT_TRUE(form.pendingAvatar().isEmpty());

    EditProfileState fits(ports());
    ASSERT_TRUE(fits.setPendingAvatarPath(picture));
    // The picture was accepted first, so this shows that removal takes back a pending change.
    fits.removePendingAvatar();
    const qsizetype before = server->requests().size();
    ASSERT_TRUE(awaitVoid(fits.saveChanges(), 15'000));
    EXPECT_TRUE(callsSince(before).isEmpty());

    EditProfileState sent(ports());
    ASSERT_TRUE(sent.setPendingAvatarPath(picture));
    ASSERT_TRUE(awaitVoid(sent.saveChanges(), 15'000));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(serverFields().value("avatar_bytes", 0), file.size());
}

// Bit i of the mask refuses kPaths[i]. Mask 5, binary 000101, refuses the sign and the email and
// accepts the other four.
TEST_F(EditProfileTest, EveryMixOfRefusalsLeavesScreenAndServerAgreeing)
{
    // Each of the six calls refused or accepted: 64 saves, then a second save with nothing
    // refused must send exactly the calls that were refused.
    for (int mask = 0; mask < 64; ++mask) {
        // Emptying the fields each round makes contains() below speak for this round's calls
        // alone.
        server->state().table(QStringLiteral("profile_fields")) = Json::object();
        Json refusals = Json::object();
        for (int i = 0; i < 6; ++i)
            if (mask & (1 << i))
                refusals[kPaths[i].toStdString()] = true;
        server->state().table(QStringLiteral("profile_refusals")) = refusals;
        // The refresh follows the reset so that the form starts from the emptied server, not from
        // values saved in the round before.
        ASSERT_TRUE(awaitVoid(AuthState::instance().refreshProfile(), 10'000));

        EditProfileState form(ports());
        QSignalSpy closed(&form, &EditProfileState::closeRequested);
        form.setSign(QStringLiteral("sign %1").arg(mask));
        form.setIntroduction(QStringLiteral("intro %1").arg(mask));
        form.setEmail(QStringLiteral("u%1@x.org").arg(mask));
        // Switches are flipped from whatever the form shows, so they count as changed whatever
        // their starting value.
        form.setPublicEmail(!form.publicEmail());
        form.setShowReadStatus(!form.showReadStatus());
        ASSERT_TRUE(form.setPendingAvatarPath(picture));
        qsizetype before = server->requests().size();
        ASSERT_TRUE(awaitVoid(form.saveChanges(), 30'000)) << mask;
        // All six calls go out for every mask: a refusal must not stop the ones after it.
        EXPECT_EQ(callsSince(before), kPaths) << mask;
        EXPECT_EQ(snackbar(), mask ? QStringLiteral("Failed to save some changes") : QStringLiteral("Profile updated"))
            << mask;
        // Any refusal keeps the form open, so the same object can retry below.
        EXPECT_EQ(closed.size(), mask ? 0 : 1) << mask;

        // What the server holds is what was accepted, member by member.
        const Json fields = serverFields();
        EXPECT_EQ(fields.contains("personal_sign"), !(mask & 1)) << mask;
        EXPECT_EQ(fields.contains("introduction"), !(mask & 2)) << mask;
        EXPECT_EQ(fields.contains("email"), !(mask & 4)) << mask;
        EXPECT_EQ(fields.contains("public_email"), !(mask & 8)) << mask;
        EXPECT_EQ(fields.contains("show_read_status"), !(mask & 16)) << mask;
        EXPECT_EQ(fields.contains("avatar_uploads"), !(mask & 32)) << mask;

        // The second save sends exactly what is still different.
        server->state().table(QStringLiteral("profile_refusals")) = Json::object();
        // For mask 5 this is the sign path, then the email path; for mask 0 it is empty and the
        // second save must send nothing.
        QStringList expected;
        for (int i = 0; i < 6; ++i)
            if (mask & (1 << i))
                expected << kPaths[i];
        before = server->requests().size();
        ASSERT_TRUE(awaitVoid(form.saveChanges(), 30'000)) << mask;
        EXPECT_EQ(callsSince(before), expected) << mask;
        // The picture is uploaded in exactly one of the two saves; a count of 2 would mean an
        // accepted upload was repeated.
        EXPECT_EQ(serverFields().value("avatar_uploads", 0), 1) << mask;
    }
}

} // namespace

namespace {

TEST_F(EditProfileTest, TheScreenFillsFromTheProfileAndSavesAMovedSwitch)
{
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(600, 1100);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nimport Pellmar.screens.settings\n"
                           "ThemeScope { width: 600; height: 1100\nEditProfileScreen { anchors.fill: parent } }"))
        << h.errors().toStdString();
    QQuickItem *username = nullptr;
    // The item may not be on screen yet, so the lookup is repeated and its result kept in the
    // pointer.
    ASSERT_TRUE(
        waitUntil([&] { return (username = h.findVisible(QStringLiteral("editProfileUsername"))) != nullptr; }));
    EXPECT_EQ(username->property("text").toString(), QStringLiteral("@alice"));
    EXPECT_FALSE(h.findVisible(QStringLiteral("editProfileRemoveAvatar")));
    QQuickItem *online = h.findVisible(QStringLiteral("editProfile_showOnlineStatus"));
    ASSERT_NE(online, nullptr);
    EXPECT_TRUE(online->property("checked").toBool());
    h.click(online);
    // The switch must have moved before Save is clicked, or the save could find nothing changed.
    ASSERT_TRUE(waitUntil([&] { return !online->property("checked").toBool(); }));
    const qsizetype before = server->requests().size();
    h.click(h.findVisible(QStringLiteral("editProfileSave")));
    // A click hands back no task to await, so the snackbar text marks the end of the save.
    ASSERT_TRUE(waitUntil([] { return snackbar() == QLatin1String("Profile updated"); }, 15'000));
    EXPECT_EQ(callsSince(before), QStringList{QStringLiteral("/auth/change_privacy")});
    EXPECT_EQ(serverFields().value("show_online_status", true), false);
}

} // namespace
