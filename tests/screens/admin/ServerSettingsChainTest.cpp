// SPDX-License-Identifier: GPL-3.0-or-later
// The server settings load and save against the fake server: the round trip, the order of the
// chain, the refusals for other roles and the replies that must never become a form.
#include "AdminFixture.h"
#include "QmlHarness.h"
#include "screens/admin/settings/ServerSettingsState.h"
#include "services/admin/AdminApi.h"
#include "services/api/info/FeatureFlags.h"

using namespace pm;
using namespace pm::test;

namespace {

// Takes the server settings form through its cycle of load, edit, check, save and reload.
// makeState keeps the live ports and scripts just the discard question, so requests reach the fake
// server, and the cases read its log, desk and info for the outcome. A load must succeed first: it
// gives the form the baseline that dirty, undo and saving depend on. Other cases call the API
// functions and the reply reader directly or drive the QML screen, where the signed-in role
// decides what is accepted or shown. The question writes to the fixture, so a state must not
// outlive its test.
class ServerSettingsTest : public AdminTest {
protected:
    std::unique_ptr<ServerSettingsState> makeState()
    {
        ServerSettingsPorts ports = ServerSettingsPorts::live();
        ports.confirmDiscard = [this](QString label) -> QCoro::Task<bool> {
            confirmLabels.append(label);
            // Read when the question is asked, so a case can change its mind between two calls.
            const bool answer = confirmAnswer;
            co_return answer;
        };
        return std::make_unique<ServerSettingsState>(std::move(ports));
    }
    // A refused load also finishes in time, so the wait alone proves nothing; infoLoaded tells
    // whether the settings arrived.
    bool loaded(ServerSettingsState &state)
    {
        return awaitVoid(state.loadSettings(false), 15'000) && state.infoLoaded();
    }
    // True means that the save came to an end, not that it succeeded. A form that fails its check
    // and a step refused by the server return true as well, so callers look at the snackbar and
    // the calls.
    bool saved(ServerSettingsState &state) { return awaitVoid(state.saveSettings(), 20'000); }

    QStringList confirmLabels;
    bool confirmAnswer = true;
};

} // namespace

TEST_F(ServerSettingsTest, TheRoundTripSendsTheChainInOrderAndShowsWhatTheServerSaved)
{
    signIn(Role::root);
    auto state = makeState();
    ASSERT_TRUE(state->canManage());
    ASSERT_TRUE(loaded(*state));
    EXPECT_EQ(state->form().text("serverName"), QStringLiteral("Pellmar Fake Server"));
    EXPECT_EQ(state->lineCount(), 3); // General: name, captcha switch, provider
    // Drops the query made by the load, which would otherwise head the list of calls compared
    // below.
    server->clearLog();

    state->setValue("serverName", "Renamed");
    state->setValue("featureSticker", false);
    // Rate limits are edited as JSON text and go out in a call of their own.
    state->setValue("rateLimits", R"({"/auth/login": {"requests": 3, "range": 60}})");
    state->setValue("captchaProvider", "turnstile");
    state->setValue("captchaSiteKey", "site-1");
    state->setValue("captchaSecret", "shh");
    state->setValue("emailEnabled", true);
    state->setValue("verifyEmail", "mail@example.com");
    state->setValue("emailPassword", "app-pw");
    EXPECT_TRUE(state->dirty());
    ASSERT_TRUE(saved(*state));

    // The order is part of the contract: e-mail, general settings, captcha, rate limits, and last
    // the query. The query has to close the chain, because the form is then filled with what the
    // server really holds.
    EXPECT_EQ(adminCalls(),
              (QStringList{"/auth/change_email_verify", "/auth/server_settings/update", "/auth/change_captcha",
                           "/auth/change_rate_limits", "/auth/server_settings/query"}));
    EXPECT_EQ(lastBody("/auth/change_captcha")["captcha_secret"], "shh");
    EXPECT_EQ(snackbar(), QStringLiteral("Server settings updated"));
    // The values read back are the new baseline, so the form no longer differs from it.
    EXPECT_FALSE(state->dirty());
    EXPECT_FALSE(state->saving());
    EXPECT_EQ(state->form().text("serverName"), QStringLiteral("Renamed"));
    EXPECT_EQ(state->form().value("captchaProvider"), QStringLiteral("turnstile"));
    EXPECT_EQ(state->form().text("captchaSiteKey"), QStringLiteral("site-1"));
    EXPECT_TRUE(state->form().value("emailEnabled").toBool());
    EXPECT_EQ(state->form().text("verifyEmail"), QStringLiteral("mail@example.com"));
    // This text comes from the server's reply to the closing query, not from what was typed.
    EXPECT_TRUE(state->form().text("rateLimits").contains(QStringLiteral("\"requests\": 3")));
    // Secrets reach the server but never come back into the form.
    EXPECT_EQ(desk().captchaSecret, QStringLiteral("shh"));
    EXPECT_EQ(desk().emailPassword, QStringLiteral("app-pw"));
    EXPECT_TRUE(state->form().text("captchaSecret").isEmpty());
    EXPECT_TRUE(state->form().text("emailPassword").isEmpty());
    // The new settings also reach the shared feature flags, so the rest of the program sees
    // stickers switched off.
    EXPECT_FALSE(FeatureFlags::instance().sticker());
    EXPECT_EQ(server->info()["server_name"], "Renamed");
}

TEST_F(ServerSettingsTest, ARejectedCaptchaStepKeepsTheFormAndSaysSo)
{
    signIn(Role::root);
    auto state = makeState();
    ASSERT_TRUE(loaded(*state));
    server->clearLog();
    // Refuses a step in the middle: the general update before it has already been accepted when
    // the chain breaks off.
    desk().refuseNext << QStringLiteral("/auth/change_captcha");
    state->setValue("serverName", "Half saved");
    ASSERT_TRUE(saved(*state));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to update captcha settings"));
    // Neither the rate limits nor the closing query follow the refused step. The e-mail call is
    // absent too, as this case edits nothing there.
    EXPECT_EQ(adminCalls(), (QStringList{"/auth/server_settings/update", "/auth/change_captcha"}));
    // Without the closing query the old baseline stays, so the edits still count as unsaved and
    // can be sent again.
    EXPECT_TRUE(state->dirty());
    EXPECT_FALSE(state->saving());
    EXPECT_EQ(state->form().text("serverName"), QStringLiteral("Half saved"));
}

TEST_F(ServerSettingsTest, AnInvalidHiddenRowBlocksTheSaveNamingItAndShowsItsSection)
{
    signIn(Role::root);
    auto state = makeState();
    ASSERT_TRUE(loaded(*state));
    server->clearLog();
    state->setValue("smtpPort", "abc"); // the e-mail rows are hidden: activation is off
    // Visibility does not exempt a row from the check. The save ends before its first request, so
    // the server is not left with half of the changes.
    ASSERT_TRUE(saved(*state));
    EXPECT_EQ(snackbar(), QStringLiteral("Please check the server settings form and try again. (SMTP Port)"));
    // The state moves to the section of the faulty row, which the user may not have had open.
    EXPECT_EQ(state->section(), SettingsSection::email);
    EXPECT_TRUE(adminCalls().isEmpty());
    state->setValue("smtpPort", "465");
    // "[]" parses as JSON but is an array and not an object, and gets the same message as broken
    // text. The port is made valid first, so that its check no longer stops the save.
    state->setValue("rateLimits", "[]");
    ASSERT_TRUE(saved(*state));
    EXPECT_EQ(snackbar(), QStringLiteral("Rate limits must be valid JSON"));
    EXPECT_TRUE(adminCalls().isEmpty());
}

// The API functions are called directly, past canManage, so it is the server that turns these
// roles away.
TEST_F(ServerSettingsTest, AnAdminAndAUserAreRefusedEveryRootCall)
{
    for (const Role role : {Role::admin, Role::user}) {
        signIn(role);
        const qint64 me = *AuthState::instance().uid();
        const QString pw = *AuthState::instance().password();
        // Two layers: value() throws if the call timed out, and the empty optional inside it is
        // the server's refusal.
        EXPECT_EQ(awaitTask(api::queryServerSettings(me, pw), 10'000).value(), std::nullopt);
        EXPECT_EQ(awaitTask(api::updateServerSettings(me, pw, Json{{"server_name", "x"}}), 10'000).value(),
                  std::nullopt);
        EXPECT_FALSE(awaitTask(api::changeCaptcha(me, pw, true, "image", std::nullopt, std::nullopt), 10'000).value());
        EXPECT_FALSE(awaitTask(api::changeRateLimits(me, pw, std::nullopt), 10'000).value());
        EXPECT_FALSE(awaitTask(api::changeEmailVerify(me, pw, false, std::nullopt, std::nullopt), 10'000).value());
        auto state = makeState();
        EXPECT_FALSE(state->canManage());
        // The state's own load also finishes for these roles, but takes no settings.
        ASSERT_TRUE(awaitVoid(state->loadSettings(true), 10'000));
        EXPECT_FALSE(state->infoLoaded());
        // Ends the session so that the next round signs in afresh with the other role.
        ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 10'000));
    }
    // The "x" sent by both roles did not reach the server's settings.
    EXPECT_EQ(server->info()["server_name"], "Pellmar Fake Server");
}

TEST_F(ServerSettingsTest, ARefusedLoadTakesNoBaselineAndLeavesNothingToSave)
{
    signIn(Role::root);
    auto state = makeState();
    desk().refuseNext << QStringLiteral("/auth/server_settings/query");
    ASSERT_TRUE(awaitVoid(state->loadSettings(true), 15'000));
    EXPECT_FALSE(state->infoLoaded());
    // With no baseline there is nothing to compare against, so the save below does nothing.
    // Otherwise the form's built-in defaults could overwrite the server's real settings.
    EXPECT_FALSE(state->form().hasBaseline());
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to load server settings"));
    server->clearLog();
    ASSERT_TRUE(saved(*state));
    EXPECT_TRUE(adminCalls().isEmpty());
}

TEST(ServerSettingsReplies, OnlyAConfigurationWithAServerNameAndNoErrorReads)
{
    EXPECT_FALSE(api::readServerSettingsReply(std::nullopt));
    EXPECT_FALSE(api::readServerSettingsReply(QStringLiteral("True")));
    EXPECT_FALSE(api::readServerSettingsReply(QStringLiteral("{\"error\":\"permission_denied\"}")));
    // A false success outweighs the server name that is present in the same reply.
    EXPECT_FALSE(api::readServerSettingsReply(QStringLiteral("{\"success\":false,\"server_name\":\"S\"}")));
    // A reply without a server name is not taken for a configuration, even if it holds another
    // setting.
    EXPECT_FALSE(api::readServerSettingsReply(QStringLiteral("{\"captcha\":true}")));
    // Cut-off JSON gives no value instead of throwing.
    EXPECT_FALSE(api::readServerSettingsReply(QStringLiteral("{\"server_name\":")));
    // One member of the wrong type, here text for a switch, rejects the whole reply instead of
    // leaving that setting at a default.
    EXPECT_FALSE(api::readServerSettingsReply(QStringLiteral("{\"server_name\":\"S\",\"captcha\":\"yes\"}")));
    const auto info = api::readServerSettingsReply(QStringLiteral("{\"server_name\":\"S\",\"success\":true}"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->server_name, QStringLiteral("S"));
}

TEST_F(ServerSettingsTest, LeavingAndRefreshingAskBeforeDroppingEditsAndRefreshWaitsForASave)
{
    signIn(Role::root);
    auto state = makeState();
    ASSERT_TRUE(loaded(*state));
    int leaves = 0;
    // The state does not leave by itself but emits this signal, so counting it shows whether
    // leaving was allowed.
    QObject::connect(state.get(), &ServerSettingsState::leaveRequested, [&leaves] { ++leaves; });
    ASSERT_TRUE(awaitVoid(state->leaveNow()));
    EXPECT_EQ(leaves, 1);
    EXPECT_TRUE(confirmLabels.isEmpty()); // nothing to lose

    state->setValue("serverName", "Edited");
    confirmAnswer = false;
    ASSERT_TRUE(awaitVoid(state->leaveNow()));
    // After a "no" the signal is not emitted and the edit stays in the form.
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(state->form().text("serverName"), QStringLiteral("Edited"));
    confirmAnswer = true;
    // Agreeing to leave does not reset the form: the edit is still there, which is why the refresh
    // below asks again.
    ASSERT_TRUE(awaitVoid(state->leaveNow()));
    EXPECT_EQ(leaves, 2);
    EXPECT_EQ(confirmLabels, (QStringList{"Discard changes", "Discard changes"}));

    server->clearLog();
    ASSERT_TRUE(awaitVoid(state->refreshNow(), 15'000));
    EXPECT_EQ(confirmLabels.last(), QStringLiteral("Discard & refresh"));
    // A refresh is a single query whose reply replaces the edited name.
    EXPECT_EQ(adminCalls(), QStringList{"/auth/server_settings/query"});
    EXPECT_EQ(state->form().text("serverName"), QStringLiteral("Pellmar Fake Server"));

    // A refresh asked for while the save runs changes nothing.
    server->clearLog();
    // Started without being awaited. The task runs up to its first wait, so the saving flag is
    // already set on the next line.
    QCoro::Task<void> saving = state->saveSettings();
    ASSERT_TRUE(state->saving());
    ASSERT_TRUE(awaitVoid(state->refreshNow()));
    ASSERT_TRUE(awaitVoid(std::move(saving), 20'000));
    // The one query is the last step of the save; a refresh that had run would have added a
    // second.
    EXPECT_EQ(adminCalls().count(QStringLiteral("/auth/server_settings/query")), 1);
}

TEST_F(ServerSettingsTest, UnlimitedAndUndoFollowTheScreensRules)
{
    signIn(Role::root);
    // Set before the load, so that 100 becomes the baseline.
    server->info()["groups_limit"] = 100;
    auto state = makeState();
    ASSERT_TRUE(loaded(*state));
    state->toggleUnlimited("groupsLimit", true);
    // Unlimited is held as -1 in the value itself, and the switch is read from an extra entry with
    // the "unlimited:" prefix.
    EXPECT_EQ(state->values().value("groupsLimit"), QStringLiteral("-1"));
    EXPECT_TRUE(state->values().value("unlimited:groupsLimit").toBool());
    EXPECT_TRUE(state->dirty());
    state->toggleUnlimited("groupsLimit", false);
    // Switching back restores the earlier 100, so the form equals its baseline again and is no
    // longer dirty.
    EXPECT_EQ(state->values().value("groupsLimit"), QStringLiteral("100"));
    EXPECT_FALSE(state->dirty());
    state->setValue("serverName", "x");
    state->undoChanges();
    EXPECT_FALSE(state->dirty());
    EXPECT_EQ(state->form().text("serverName"), QStringLiteral("Pellmar Fake Server"));
}

TEST_F(ServerSettingsTest, TheScreenShowsTheSectionsTheSaveBarAndTheUnsavedNotice)
{
    signIn(Role::root);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
ServerSettingsScreen { width: 1000; height: 700 }
)")) << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("serverSettingsSaveBar")) != nullptr; }, 15'000));
    EXPECT_TRUE(h.findVisible(QStringLiteral("serverSettingsRail")));
    EXPECT_FALSE(h.findVisible(QStringLiteral("serverSettingsUnsaved")));
    QQuickItem *name = h.findVisible(QStringLiteral("settingField_serverName"));
    ASSERT_TRUE(name);
    // Types into the real field, so the edit travels from QML to the state, and the notice shows
    // that it arrived.
    h.typeText(name, QStringLiteral("!"));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("serverSettingsUnsaved")) != nullptr; }));
    EXPECT_TRUE(h.find(QStringLiteral("serverSettingsUndo"))->isEnabled());
    h.click(QStringLiteral("serverSettingsRail_email"));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.find(QStringLiteral("serverSettingsSectionTitle"))->property("text"),
              QStringLiteral("Email Verification Service"));
    // Opening the section is not enough: the port field appears only after the e-mail switch is
    // turned on.
    EXPECT_FALSE(h.findVisible(QStringLiteral("settingField_smtpPort")));
    h.click(QStringLiteral("settingSwitch_emailEnabled"));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("settingField_smtpPort")) != nullptr; }));
}

// Nobody signs in here, so the page has no credentials to manage settings with and puts a notice
// in place of the whole form.
TEST_F(ServerSettingsTest, ARootWithoutAPasswordOrTokenSeesOnlyTheNotice)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
ServerSettingsScreen { width: 600; height: 700 }
)")) << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("serverSettingsOnlyRoot")) != nullptr; }));
    EXPECT_EQ(h.find(QStringLiteral("serverSettingsOnlyRoot"))->property("text"),
              QStringLiteral("Only the root account can manage server settings."));
    EXPECT_FALSE(h.findVisible(QStringLiteral("serverSettingsSaveBar")));
    EXPECT_FALSE(h.findVisible(QStringLiteral("serverSettingsSearch")));
}

TEST_F(ServerSettingsTest, ANarrowPageUsesThePickerAndASearchListsCardsOrSaysNothingMatched)
{
    signIn(Role::root);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
ServerSettingsScreen { width: 480; height: 800 }
)")) << h.errors().toStdString();
    // The view is resized along with the item so that the page is really laid out at the narrow
    // width.
    h.view().resize(480, 800);
    // The state belonging to the page is fetched from its settings property, so the steps below
    // change the one the page shows and not a separate copy.
    auto *state = h.root()->property("settings").value<ServerSettingsState *>();
    ASSERT_TRUE(state);
    ASSERT_TRUE(waitUntil([&] { return state->infoLoaded(); }, 15'000));
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *picker = h.find(QStringLiteral("serverSettingsPicker"));
    ASSERT_TRUE(picker);
    // On a narrow page the picker takes over from the rail, so exactly one of the two is visible.
    EXPECT_TRUE(picker->isVisible());
    EXPECT_FALSE(h.findVisible(QStringLiteral("serverSettingsRail")));
    // E-mail is off here, so the port rows are the ones that match, and the result list replaces
    // the card of the open section.
    state->setSearchText(QStringLiteral("port"));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(h.findVisible(QStringLiteral("settingValue_portApi")));
    EXPECT_FALSE(h.findVisible(QStringLiteral("serverSettingsCard")));
    state->setSearchText(QStringLiteral("no such setting"));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(h.findVisible(QStringLiteral("serverSettingsNoResults")));
    state->selectSection(QStringLiteral("limits"));
    ASSERT_TRUE(h.waitFrames());
    // Choosing a section ends the search, since the result list would otherwise keep covering that
    // section.
    EXPECT_TRUE(state->searchText().isEmpty());
    // The picker's index is the enum value itself, so its entries must stay in the order of
    // SettingsSection.
    EXPECT_EQ(h.find(QStringLiteral("serverSettingsPicker"))->property("currentIndex").toInt(),
              int(SettingsSection::limits));
}
