// SPDX-License-Identifier: GPL-3.0-or-later
// The server settings form: the field readers, the unsaved-changes check, Unlimited, filling
// from the server's answer and the requests one save sends.
#include "screens/admin/settings/ServerSettingsForm.h"

#include <gtest/gtest.h>

using namespace pm;

namespace {

// The common starting point: one limit at 100 and one at -1 give a bounded and an unlimited field,
// and the shared token is reported as set without its value. Members left out here keep
// ServerInfo's own defaults, and later expectations such as a message length of 10000 rest on
// those defaults.
ServerInfo loadedInfo()
{
    ServerInfo info;
    info.server_name = QStringLiteral("Pellmar Test");
    info.groups_limit = 100;
    info.max_file_size = -1;
    info.default_join_targets = {QStringLiteral("U1"), QStringLiteral("G2")};
    info.rate_limits = Json{{"/auth/login", {{"requests", 5}, {"range", 60}}}};
    info.platform_auth_shared_token_set = true;
    return info;
}

// GoogleTest's ASSERT macros need a function returning void, so a refused form is recorded with
// EXPECT and an empty plan goes back. The test then runs on and reports its other mismatches
// instead of ending in a std::bad_variant_access from std::get.
ServerSettingsSavePlan planOf(const ServerSettingsForm &form, const ServerInfo *loaded)
{
    auto checked = form.savePlan(loaded);
    EXPECT_TRUE(std::holds_alternative<ServerSettingsSavePlan>(checked));
    return std::holds_alternative<ServerSettingsSavePlan>(checked) ? std::get<ServerSettingsSavePlan>(checked)
                                                                   : ServerSettingsSavePlan{};
}

// The counterpart of planOf: an empty result means the form gave a plan. The problem is copied out
// because get_if points into the local variant, which ends with this function. Callers that use ->
// on the result straight away count on the form being refused.
std::optional<ServerSettingsFormProblem> problemOf(const ServerSettingsForm &form, const ServerInfo *loaded)
{
    auto checked = form.savePlan(loaded);
    if (const auto *p = std::get_if<ServerSettingsFormProblem>(&checked))
        return *p;
    return std::nullopt;
}

} // namespace

TEST(ServerSettingsFields, LimitFieldsReadWholeNumbersAtTheirMinimumAndMinusOneOnlyWhenUnlimitedIsAllowed)
{
    struct Case {
        const char *text;
        qint64 minimum;
        bool unlimited;
        // An empty optional means the text was refused. That keeps a refusal apart from 0 and -1,
        // which are both values a limit can hold.
        std::optional<qint64> expected;
    };
    // The same text can pass or fail by its row's settings: "0" passes at minimum 0 and fails at
    // 1, and "-1" passes below minimum 0 once unlimited is allowed, while "-2" still fails there.
    // The last text has 20 digits and qint64 holds at most 19, so it must be refused and not
    // wrapped round.
    const Case cases[] = {
        {"0", 0, false, 0},
        {"0", 1, false, std::nullopt},
        {" 42 ", 1, false, 42},
        {"-1", 0, true, -1},
        {"-1", 0, false, std::nullopt},
        {"-2", 0, true, std::nullopt},
        {"1.5", 0, false, std::nullopt},
        {"", 0, true, std::nullopt},
        {"abc", 0, false, std::nullopt},
        {"+7", 1, false, 7},
        {"99999999999999999999", 0, false, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseLimitField(QString::fromUtf8(c.text), c.minimum, c.unlimited), c.expected) << c.text;
}

TEST(ServerSettingsFields, JoinTargetsAreUpperCaseOnceEachAndAnyBadPieceVoidsTheField)
{
    // Commas, spaces and line breaks all separate pieces. "u1" becomes U1 and the second U1 is
    // dropped, so four pieces give three targets in the order of their first appearance.
    EXPECT_EQ(parseDefaultJoinTargets(QStringLiteral("u1, U1 g20\nG3")), (QStringList{"U1", "G20", "G3"}));
    EXPECT_EQ(parseDefaultJoinTargets(QString()), QStringList());
    // Separators alone give an empty list, which is a valid answer meaning no targets. The bad
    // inputs below give no list at all, and callers have to keep the two apart.
    EXPECT_EQ(parseDefaultJoinTargets(QStringLiteral(" ,, ")), QStringList());
    // U1 is fine by itself, but the leading zero of G01 makes the whole field unreadable. Dropping
    // just the bad piece would quietly save fewer targets than were typed.
    EXPECT_EQ(parseDefaultJoinTargets(QStringLiteral("U1 G01")), std::nullopt);
    EXPECT_EQ(parseDefaultJoinTargets(QStringLiteral("U1 X3")), std::nullopt);
    EXPECT_EQ(parseDefaultJoinTargets(QStringLiteral("U")), std::nullopt);
}

TEST(ServerSettingsForm, FillingTakesTheServersValuesWithSecretsEmptyAndIsClean)
{
    ServerSettingsForm form;
    // Both secrets are typed before the fill, so the empty fields checked further down show that
    // apply wiped them and not merely that they started out empty.
    form.setValue("captchaSecret", "typed");
    form.setValue("emailPassword", "typed");
    const ServerInfo info = loadedInfo();
    form.apply(info);
    EXPECT_EQ(form.text("serverName"), QStringLiteral("Pellmar Test"));
    EXPECT_EQ(form.text("groupsLimit"), QStringLiteral("100"));
    // loadedInfo leaves this and the next three members alone, so the expected texts are what an
    // untouched ServerInfo shows in the form.
    EXPECT_EQ(form.text("singleGroupMaxPeople"), QStringLiteral("-1"));
    EXPECT_EQ(form.text("maxMessageLength"), QStringLiteral("10000"));
    EXPECT_EQ(form.text("smtpPort"), QStringLiteral("465"));
    EXPECT_EQ(form.text("jwtMaxPerUser"), QStringLiteral("5"));
    EXPECT_EQ(form.text("defaultJoinTargets"), QStringLiteral("U1 G2"));
    // The text is indented by two spaces and keeps the members in the order they were given:
    // "requests" stands before "range", where sorting by key would turn them round.
    EXPECT_EQ(form.text("rateLimits"),
              QStringLiteral("{\n  \"/auth/login\": {\n    \"requests\": 5,\n    \"range\": 60\n  }\n}"));
    EXPECT_TRUE(form.text("captchaSecret").isEmpty());
    EXPECT_TRUE(form.text("emailPassword").isEmpty());
    EXPECT_TRUE(form.text("platformAuthSharedToken").isEmpty());
    // The token's presence is shown by this flag alone, since its field stays empty. An empty
    // field therefore cannot be read as "the server has no token".
    EXPECT_TRUE(form.platformAuthTokenSet());
    EXPECT_TRUE(form.isUnlimited("maxFileSize"));
    EXPECT_FALSE(form.isUnlimited("groupsLimit"));
    EXPECT_FALSE(form.computeDirty());
}

TEST(ServerSettingsForm, DirtyComparesWithTheBaselineNotWithTheEdits)
{
    ServerSettingsForm form;
    EXPECT_FALSE(form.computeDirty()); // no baseline yet
    form.apply(loadedInfo());
    form.setValue("serverName", "Other");
    EXPECT_TRUE(form.computeDirty());
    // Typing the loaded name back makes the form clean again, so the check goes by values and not
    // by whether an edit took place.
    form.setValue("serverName", "Pellmar Test");
    EXPECT_FALSE(form.computeDirty());
    form.setValue("featureForum", false);
    EXPECT_TRUE(form.computeDirty());
    form.setValue("featureForum", true);
    form.setValue("captchaProvider", "turnstile");
    EXPECT_TRUE(form.computeDirty());
    // This one clean result covers two restored fields: the provider is back at its loaded value,
    // and so is the forum switch set back just before it.
    form.setValue("captchaProvider", "image");
    EXPECT_FALSE(form.computeDirty());
    form.toggleUnlimited("groupsLimit", true);
    EXPECT_TRUE(form.computeDirty());
    // The groups limit still stands at unlimited here. Without a baseline there is nothing to
    // compare it with, so the form counts as clean despite the edit.
    form.clearBaseline();
    EXPECT_FALSE(form.computeDirty());
}

TEST(ServerSettingsForm, UnlimitedKeepsThePreviousValueForTheWayBack)
{
    ServerSettingsForm form;
    form.apply(loadedInfo());
    // The return value tells whether the key names a field that can be unlimited; serverName at
    // the end of this test gives false. Switching on writes -1 into the text and remembers the 100
    // that stood there.
    ASSERT_TRUE(form.toggleUnlimited("groupsLimit", true));
    EXPECT_EQ(form.text("groupsLimit"), QStringLiteral("-1"));
    form.toggleUnlimited("groupsLimit", false);
    EXPECT_EQ(form.text("groupsLimit"), QStringLiteral("100"));
    EXPECT_FALSE(form.computeDirty());
    // Loaded as -1: switching off leaves the field empty.
    form.toggleUnlimited("maxFileSize", false);
    EXPECT_EQ(form.text("maxFileSize"), QString());
    EXPECT_FALSE(form.toggleUnlimited("serverName", true));
}

TEST(ServerSettingsForm, TheUpdateBodyHoldsItsFortyOneMembersInOrder)
{
    ServerSettingsForm form;
    const ServerInfo info = loadedInfo();
    form.apply(info);
    // The spaces are there to be trimmed: the body must carry "tok". With no token typed the
    // member would be missing and the list of 41 names would come out one short.
    form.setValue("platformAuthSharedToken", "  tok  ");
    const ServerSettingsSavePlan plan = planOf(form, &info);
    QStringList names;
    // The names are gathered in the order the body holds them and compared as a list, so a member
    // that is added, lost or moved fails the test. A new member belongs in the expected list at
    // its own place.
    for (auto it = plan.updateBody.begin(); it != plan.updateBody.end(); ++it)
        names.append(QString::fromStdString(it.key()));
    const QStringList expected{"server_name",
                               "captcha",
                               "file_last_time",
                               "groups_limit",
                               "single_group_max_people",
                               "max_file_size",
                               "max_message_length",
                               "max_sticker_packs_per_user",
                               "max_stickers_per_pack",
                               "daily_sticker_pack_creation_limit",
                               "max_sticker_size",
                               "smtp_host",
                               "smtp_port",
                               "smtp_use_ssl",
                               "reverse_proxy_enabled",
                               "proxy_count",
                               "default_join_targets",
                               "legacy_auth_enabled",
                               "jwt_expires_seconds",
                               "jwt_refresh_expires_seconds",
                               "jwt_max_per_user",
                               "min_group_name_length",
                               "max_group_name_length",
                               "min_username_length",
                               "min_password_length",
                               "max_sign_length",
                               "max_introduction_length",
                               "max_post_content_length",
                               "max_avatar_size",
                               "user_storage_quota",
                               "max_user_storage_quota",
                               "max_sticker_storage_quota",
                               "file_download_mode",
                               "media_features",
                               "features",
                               "allow_register",
                               "external_auth_url",
                               "platform_auth_enabled",
                               "platform_auth_issuer",
                               "platform_auth_allow_ips",
                               "platform_auth_shared_token"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(plan.updateBody["platform_auth_shared_token"], "tok");
    EXPECT_EQ(plan.updateBody["groups_limit"], 100);
    EXPECT_EQ(plan.updateBody["default_join_targets"], Json::array({"U1", "G2"}));
    EXPECT_EQ(plan.updateBody["proxy_count"], 1);
    EXPECT_EQ(plan.updateBody["features"], ServerFeatures{}.toJson());
    // The rate limits travel beside the update body and not in it, which is why the list above has
    // no name for them.
    EXPECT_EQ(plan.rateLimits, info.rate_limits);
    EXPECT_FALSE(plan.email.has_value());

    // Without a token typed the member is left out; the clear box sends it empty whatever was typed.
    form.setValue("platformAuthSharedToken", "");
    EXPECT_FALSE(planOf(form, &info).updateBody.contains("platform_auth_shared_token"));
    form.setValue("platformAuthSharedToken", "typed");
    form.setValue("platformAuthTokenClear", true);
    // The token has three outcomes: typed text is sent, an empty field leaves the member out, and
    // the clear box sends an empty string. The last two must stay distinct, because a missing
    // member does not ask for the token to be removed.
    EXPECT_EQ(planOf(form, &info).updateBody["platform_auth_shared_token"], "");
}

TEST(ServerSettingsForm, ChecksBlockTheSaveNamingTheFirstBadRowHiddenOrNot)
{
    const ServerInfo info = loadedInfo();
    struct Case {
        const char *key;
        const char *value;
        // Empty means the save goes through with this value.
        std::optional<ServerSettingsFormProblem::Kind> problem;
    };
    // Each row spoils or changes one field of a good form. A limit of -1 passes for maxFileSize,
    // which may be unlimited, and fails for fileLastTime. Valid JSON is not enough for the rate
    // limits: an array and a bare number are both refused, while blank text is accepted.
    const Case cases[] = {
        {"serverName", "   ", ServerSettingsFormProblem::invalidField},
        {"fileLastTime", "-1", ServerSettingsFormProblem::invalidField},
        {"maxFileSize", "-1", std::nullopt},
        {"maxMessageLength", "0", ServerSettingsFormProblem::invalidField},
        {"jwtExpiresSeconds", "59", ServerSettingsFormProblem::invalidField},
        {"groupsLimit", "1.5", ServerSettingsFormProblem::invalidField},
        {"smtpPort", "abc", ServerSettingsFormProblem::invalidField}, // hidden: e-mail is off
        {"proxyCount", "", std::nullopt},                             // checked only with the proxy on
        {"defaultJoinTargets", "U0", ServerSettingsFormProblem::invalidField},
        {"rateLimits", "[1]", ServerSettingsFormProblem::invalidRateLimits},
        {"rateLimits", "7", ServerSettingsFormProblem::invalidRateLimits},
        {"rateLimits", "  ", std::nullopt},
    };
    for (const Case &c : cases) {
        // A new form for each case, because a plan reports one problem: a bad value left over from
        // an earlier case could be named in place of the one under test.
        ServerSettingsForm form;
        form.apply(info);
        form.setValue(QLatin1String(c.key), QString::fromUtf8(c.value));
        const std::optional<ServerSettingsFormProblem> problem = problemOf(form, &info);
        // This has to be an ASSERT: the checks below read *c.problem, which is valid only when
        // both sides agree that there is a problem.
        ASSERT_EQ(problem.has_value(), c.problem.has_value()) << c.key << " " << c.value;
        if (problem) {
            EXPECT_EQ(problem->kind, *c.problem) << c.key;
            if (problem->kind == ServerSettingsFormProblem::invalidField) {
                EXPECT_EQ(problem->row, QLatin1String(c.key));
            }
        }
    }
    ServerSettingsForm proxied;
    proxied.apply(info);
    proxied.setValue("reverseProxyEnabled", true);
    // The same empty text passed in the table above, where the proxy was off. Turning the proxy on
    // is what makes the count required.
    proxied.setValue("proxyCount", "");
    EXPECT_EQ(problemOf(proxied, &info)->row, QStringLiteral("proxyCount"));
    proxied.setValue("proxyCount", "3");
    EXPECT_EQ(planOf(proxied, &info).updateBody["proxy_count"], 3);
    ServerSettingsForm cleared;
    cleared.apply(info);
    cleared.setValue("rateLimits", "");
    // Blank rate limits give no value at all, unlike the loaded limits, which an unedited form
    // hands back in its plan.
    EXPECT_EQ(planOf(cleared, &info).rateLimits, std::nullopt);
}

TEST(ServerSettingsForm, TheEmailStepRunsOnlyForAChangeOrANewPassword)
{
    ServerInfo info = loadedInfo();
    ServerSettingsForm form;
    form.apply(info);
    form.setValue("emailEnabled", true);
    // Switching e-mail on needs an address and a password, and the loaded settings give the form
    // neither, so the save is stopped before any plan exists.
    EXPECT_EQ(problemOf(form, &info)->kind, ServerSettingsFormProblem::emailNeedsCredentials);
    form.setValue("verifyEmail", " mail@example.com ");
    form.setValue("emailPassword", "app-pw");
    auto step = planOf(form, &info).email;
    ASSERT_TRUE(step);
    EXPECT_TRUE(step->enable);
    EXPECT_EQ(step->verifyEmail, QStringLiteral("mail@example.com"));
    EXPECT_EQ(step->emailPassword, QStringLiteral("app-pw"));

    // From here the server already has e-mail on, so a form filled from it starts enabled and the
    // switch itself is no longer a change.
    info.email_activate = true;
    ServerSettingsForm on;
    on.apply(info);
    on.setValue("verifyEmail", "new@example.com"); // no password typed: no request
    EXPECT_FALSE(planOf(on, &info).email.has_value());
    on.setValue("emailEnabled", false);
    step = planOf(on, &info).email;
    ASSERT_TRUE(step);
    EXPECT_FALSE(step->enable);
    // The address edited above is still in the form, yet switching off carries neither address nor
    // password.
    EXPECT_FALSE(step->verifyEmail.has_value());
    EXPECT_FALSE(step->emailPassword.has_value());
}

TEST(ServerSettingsForm, TheCaptchaStepCarriesKeysTypedWhateverTheProvider)
{
    const ServerInfo info = loadedInfo();
    ServerSettingsForm form;
    form.apply(info);
    form.setValue("captchaProvider", "turnstile");
    form.setValue("captchaSiteKey", " site ");
    // The site key was typed while another provider was chosen. Going back to image must not drop
    // it: the plan names image and still carries the trimmed key, while the secret nobody typed
    // stays empty.
    form.setValue("captchaProvider", "image");
    const ServerSettingsSavePlan plan = planOf(form, &info);
    EXPECT_EQ(plan.captchaProvider, QStringLiteral("image"));
    EXPECT_EQ(plan.captchaSiteKey, QStringLiteral("site"));
    EXPECT_EQ(plan.captchaSecret, std::nullopt);
}
