// SPDX-License-Identifier: GPL-3.0-or-later
// Registration in up to three pages and its captcha, against the fake server.
#include "LoginTestSupport.h"
#include "QmlHarness.h"
#include "core/JsonType.h"
#include "screens/auth/register/RegisterStates.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"

#include <QBuffer>
#include <QImage>

using namespace pm;
using namespace pm::test;

namespace {

// Walks the registration pages against the fake server and checks the data handed from page to
// page, the requests sent and the messages shown. The first page takes name, password and captcha
// and passes them on through the router's extra data; the second confirms them and registers; a
// third asks for the emailed code if the server wants activation. The tests work on the page
// states directly, with a router of their own, and the last one loads the real QML screen. Server
// settings have to be changed before a page is opened, because the page reads them while opening.
// Language and snackbar are shared instances, which SetUp() therefore resets.
class RegistrationTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        L10n::instance().setActive(&AppLocalizationsEn::instance());
        appRouter = std::make_unique<router::AppRouter>(false, false, [] { return sessionEnvironment(); });
        // Clears a message left by an earlier test. Several tests take a non-empty snackbar as the
        // sign that a reply has arrived, so old text would mislead them.
        SnackbarService::instance().show(QString());
    }
    void TearDown() override
    {
        // The router goes while everything the base fixture set up is still there.
        appRouter.reset();
        LoginTest::TearDown();
    }
    // Returns a reference into the server's state, so writing to it changes the next captcha
    // reply. It must not be called once `server` has been reset.
    Json &captchaTable() { return server->state().table(QStringLiteral("captcha")); }
    std::unique_ptr<RegisterState> openFirstPage(const QVariantMap &args = {})
    {
        // The router gets the same arguments as the state, so that its location and the page under
        // test agree although no screen is shown.
        appRouter->push(QStringLiteral("/register"), args);
        auto state = std::make_unique<RegisterState>();
        state->setRouter(appRouter.get());
        state->open(args);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. Both
        // loads have to end first, as the captcha settings are not known before.
        EXPECT_TRUE(waitUntil([&] { return !state->loadingServerInfo() && !state->loadingCaptcha(); }, 10'000));
        processEvents();
        return state;
    }
    void fill(RegisterState &s, const QString &name, const QString &password, const QString &code = {})
    {
        // The properties are set by name, as QML would do. A misspelt name raises no error in C++,
        // it only leaves the real field unchanged.
        s.setProperty("username", name);
        s.setProperty("password", password);
        // The confirmation equals the password; a test that wants a mismatch overwrites it
        // afterwards.
        s.setProperty("confirm", password);
        s.setProperty("captchaCode", code);
    }
    /// The second page as the router opened it, submitted; waits until the request ended.
    void submitSecondPage(const QString &email = {})
    {
        ASSERT_EQ(appRouter->location(), QStringLiteral("/register/step2"));
        RegisterStep2State step;
        step.setRouter(appRouter.get());
        // Opens the page with what the first page left on the router, so a value that was not
        // handed on is missing here too.
        step.open(appRouter->top()->extra.toMap());
        // A null string, the default, leaves the address untouched, while an empty one that is not
        // null would be set.
        if (!email.isNull())
            step.setEmail(email);
        step.submit();
        // The state is a local object, so the request has to be over before it goes. Normally the
        // router has moved on by then; if the page stays, a message must be showing instead.
        ASSERT_TRUE(
            waitUntil([&] { return !step.submitting() && appRouter->location() != QStringLiteral("/register/step2"); },
                      10'000)
            || !SnackbarService::instance().messageText().isEmpty());
    }
    [[nodiscard]] Json lastRegistration() const
    {
        const auto calls = server->requestsTo(QStringLiteral("/auth/register"));
        // Gives a null value if nothing was sent or the content could not be read, so a later look
        // at its fields fails the test instead of crashing on an empty list.
        return calls.isEmpty() || !calls.last().inner ? Json() : *calls.last().inner;
    }
    static QString snackbar() { return SnackbarService::instance().messageText(); }

    std::unique_ptr<router::AppRouter> appRouter;
};

TEST(RegistrationChecks, TheFormsChecksInOrder)
{
    L10n::instance().setActive(&AppLocalizationsEn::instance());
    using namespace registration;
    EXPECT_EQ(usernameProblem(QString()), QStringLiteral("usernameEmpty"));
    // Blanks alone count as empty, for the password as well as for the name.
    EXPECT_EQ(usernameProblem(QStringLiteral("   ")), QStringLiteral("usernameEmpty"));
    EXPECT_EQ(usernameProblem(QStringLiteral("ab")), QStringLiteral("usernameShort"));
    EXPECT_EQ(usernameProblem(QStringLiteral("abc")), QString());
    EXPECT_EQ(passwordProblem(QStringLiteral(" ")), QStringLiteral("passwordEmpty"));
    EXPECT_EQ(confirmProblem(QString(), QStringLiteral("pw")), QStringLiteral("confirmEmpty"));
    // The confirmation is compared as typed, so a trailing blank is a mismatch.
    EXPECT_EQ(confirmProblem(QStringLiteral("pw "), QStringLiteral("pw")), QStringLiteral("confirmMismatch"));
    EXPECT_EQ(confirmProblem(QStringLiteral("pw"), QStringLiteral("pw")), QString());

    const QPair<const char *, const char *> emails[] = {
        {"", "This field is required"},
        {"   ", "This field is required"},
        {"bob.example.com", "Email must contain \"@\""},
        {"bob@@example.com", "Email cannot contain multiple \"@\""},
        {"bob@example", "Email must contain a valid domain (e.g. .com)"},
        {"bob@", "Email must contain a valid domain (e.g. .com)"},
        {"bob@example.c", "Please enter a valid email address"},
        {"bo b@example.com", "Please enter a valid email address"},
        {"  bob@example.com  ", ""},
        {"b.o+b@mail.example.org", ""},
    };
    for (const auto &[email, message] : emails) {
        const QString problem = emailProblem(QString::fromUtf8(email));
        // The check returns a key, which text() turns into the message of the active language.
        EXPECT_EQ(problem.isEmpty() ? QString() : text(problem), QString::fromUtf8(message)) << email;
    }
    L10n::instance().setActive(&AppLocalizationsZh::instance());
    // This message stays English with Chinese active, while the one below it is translated.
    EXPECT_EQ(text(QStringLiteral("emailDomain")), QStringLiteral("Email must contain a valid domain (e.g. .com)"));
    EXPECT_EQ(text(QStringLiteral("usernameShort")), QStringLiteral("用户名至少需要3个字符"));
    // The active language is shared, so it is set back for what runs next.
    L10n::instance().setActive(&AppLocalizationsEn::instance());

    EXPECT_EQ(codeProblem(QString()), QStringLiteral("codeEmpty"));
    EXPECT_EQ(codeProblem(QStringLiteral("12345")), QStringLiteral("codeShape"));
    EXPECT_EQ(codeProblem(QStringLiteral("12345a")), QStringLiteral("codeShape"));
    // Blanks around the code are ignored, and a leading zero counts as one of the six digits.
    EXPECT_EQ(codeProblem(QStringLiteral(" 012345 ")), QString());
}

TEST(RegistrationChecks, WhichCaptchaTheServerWants)
{
    ServerInfo info;
    // Only "image" in exactly this spelling, or no provider at all, means the picture captcha.
    // Anything else, even "Image", means the web page.
    const QPair<const char *, bool> providers[] = {{"image", false}, {"", false}, {"Image", true}, {"hcaptcha", true}};
    for (const auto &[provider, web] : providers) {
        info.captcha_provider = QString::fromLatin1(provider);
        EXPECT_EQ(registration::usesWebCaptcha(true, info), web) << provider;
        // With the captcha switched off the provider does not matter.
        EXPECT_FALSE(registration::usesWebCaptcha(false, info)) << provider;
    }
    EXPECT_FALSE(registration::usesWebCaptcha(true, std::nullopt));
}

TEST(RegistrationChecks, OnlyAPictureThatDecodesReachesTheView)
{
    // The sides differ, so the size check below would also notice a picture that was turned.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPG"));
    const QString address = registration::imageAddress(QString::fromLatin1(jpeg.toBase64()));
    ASSERT_TRUE(address.startsWith(QStringLiteral("data:image/png;base64,")));
    // The prefix "data:image/png;base64," has 22 characters. A JPEG went in and a PNG comes out,
    // which shows that the picture was decoded and encoded anew and not just passed through.
    const QImage back = QImage::fromData(QByteArray::fromBase64(address.mid(22).toLatin1()), "PNG");
    EXPECT_EQ(back.size(), QSize(4, 2));
    // Valid base64 is not enough: an input is also refused if no complete picture comes out of it.
    for (const char *bad : {"!!!not base64!!!", "", "aGVsbG8gd29ybGQ=", "iVBORw0KGgo="})
        EXPECT_TRUE(registration::imageAddress(QString::fromLatin1(bad)).isEmpty()) << bad;
}

TEST_F(RegistrationTest, WithoutEmailActivationTheSecondPageRegistersAndSucceeds)
{
    auto first = openFirstPage({{QStringLiteral("username"), QStringLiteral("bob")}});
    EXPECT_FALSE(first->requiresEmail());
    EXPECT_FALSE(first->captchaEnabled());
    EXPECT_EQ(first->property("username").toString(), QStringLiteral("bob"));

    // Checks first: a two-letter name and a confirmation with a trailing blank stop the page.
    fill(*first, QStringLiteral("bo"), QStringLiteral("secret"));
    first->setProperty("confirm", QStringLiteral("secret "));
    // submit() returns the first field with a problem, here the name, but records the problems of
    // all fields, so the confirmation has its message as well.
    EXPECT_EQ(first->submit(), QStringLiteral("username"));
    EXPECT_EQ(first->errors().value(QStringLiteral("username")).toString(),
              QStringLiteral("Username must be at least 3 characters"));
    EXPECT_EQ(first->errors().value(QStringLiteral("confirm")).toString(), QStringLiteral("Passwords do not match"));
    EXPECT_EQ(appRouter->location(), QStringLiteral("/register"));

    fill(*first, QStringLiteral("bob"), QStringLiteral(" secret"));
    // An empty result means that the checks passed and the router has moved to the second page.
    EXPECT_EQ(first->submit(), QString());
    const QVariantMap data = appRouter->top()->extra.toMap();
    EXPECT_EQ(data.value(QStringLiteral("password")).toString(), QStringLiteral(" secret")); // as typed
    EXPECT_FALSE(data.value(QStringLiteral("requiresEmail")).toBool());
    // The stamp key is there even without a captcha, while the token key is missing; the request
    // sent later contains neither.
    EXPECT_TRUE(data.contains(QStringLiteral("captchaStamp")));
    EXPECT_FALSE(data.contains(QStringLiteral("captchaToken")));

    submitSecondPage();
    EXPECT_EQ(appRouter->location(), QStringLiteral("/register/success"));
    const Json sent = lastRegistration();
    QStringList keys;
    for (const auto &[k, v] : sent.items())
        keys.append(QString::fromStdString(k));
    // The fields keep the order in which they were added; sorting by name would put "password"
    // before "username".
    EXPECT_EQ(keys.mid(0, 2), (QStringList{"username", "password"}));
    // Values that do not apply are left out of the request, not sent as null or as empty text.
    for (const char *absent : {"email", "captcha_stamp", "captcha_code", "captcha_token", "uid", "token"})
        EXPECT_FALSE(sent.contains(absent)) << absent;
    const fake::Account *bob = server->state().accountByName(QStringLiteral("bob"));
    ASSERT_TRUE(bob);
    // The leading blank survives the whole way to the server, as a trimmed password would lock the
    // user out elsewhere.
    EXPECT_EQ(bob->password, QStringLiteral(" secret"));
}

// A name someone has already: the second page names the name it confirms, and the refusal says why,
// in the window's language; the page stays for another try.
TEST_F(RegistrationTest, ATakenNameIsRefusedWithItsReason)
{
    auto first = openFirstPage();
    fill(*first, QStringLiteral("alice"), QStringLiteral("another"));
    ASSERT_EQ(first->submit(), QString());
    // This state only serves to read the name shown. submitSecondPage() builds another one from
    // the same router data and sends the request.
    RegisterStep2State step;
    step.setRouter(appRouter.get());
    step.open(appRouter->top()->extra.toMap());
    EXPECT_EQ(step.username(), QStringLiteral("alice"));

    submitSecondPage();
    EXPECT_EQ(snackbar(), QStringLiteral("Registration failed: This user name is already taken"));
    EXPECT_EQ(appRouter->location(), QStringLiteral("/register/step2"));
    // The refused request must not have changed the password of the existing account.
    EXPECT_EQ(server->state().accountByName(QStringLiteral("alice"))->password, QStringLiteral("pw-alice"));
}

TEST_F(RegistrationTest, WithEmailActivationTheCodeIsSentAsANumber)
{
    server->info()["email_activate"] = true;
    auto first = openFirstPage();
    EXPECT_TRUE(first->requiresEmail());
    fill(*first, QStringLiteral("carol"), QStringLiteral("pw-carol"));
    ASSERT_EQ(first->submit(), QString());

    // The address is checked and sent trimmed.
    submitSecondPage(QStringLiteral("  carol@example.com "));
    EXPECT_EQ(lastRegistration().value("email", std::string()), "carol@example.com");
    ASSERT_EQ(appRouter->location(), QStringLiteral("/register/step3"));
    const QVariantMap step3Data = appRouter->top()->extra.toMap();
    const qint64 carol = server->state().accountByName(QStringLiteral("carol"))->uid;
    // The third page needs the uid of the new account, because the activation request names the
    // account by it.
    EXPECT_EQ(step3Data.value(QStringLiteral("uid")).toLongLong(), carol);

    RegisterStep3State step;
    step.setRouter(appRouter.get());
    step.open(step3Data);
    // Five digits fail the page's own check, which shows beside the field and not in the snackbar.
    step.setProperty("code", QStringLiteral("12345"));
    step.submit();
    EXPECT_EQ(step.codeError(), QStringLiteral("Verification code must be 6 digits"));
    // Six digits pass that check, so this code goes to the server and is refused there.
    step.setProperty("code", QStringLiteral("000000"));
    step.submit();
    ASSERT_TRUE(waitUntil([&] { return !snackbar().isEmpty(); }, 10'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Activation failed, please check the code"));
    step.setProperty("code", QStringLiteral(" 012345 "));
    step.submit();
    // Waits for the location, since the snackbar may still show the refusal from before.
    ASSERT_TRUE(waitUntil([&] { return appRouter->location() == QStringLiteral("/register/success"); }, 10'000));
    const auto activations = server->requestsTo(QStringLiteral("/auth/activate"));
    ASSERT_TRUE(activations.last().inner);
    // The code is sent as a number: " 012345 " is trimmed and loses its leading zero, which makes
    // 12345. Text would not compare equal to it.
    EXPECT_EQ(activations.last().inner->value("activate_code", Json()), Json(12345));
    EXPECT_EQ(activations.last().inner->value("uid", Json()), Json(carol));
}

TEST_F(RegistrationTest, RejectedImageCaptchaBringsANewImageAndAnEmptyField)
{
    server->info()["captcha"] = true;
    auto first = openFirstPage();
    ASSERT_TRUE(first->hasChallenge());
    EXPECT_EQ(first->challenge()->stamp, QStringLiteral("1001")); // a number, kept as its text
    EXPECT_TRUE(first->captchaImage().startsWith(QStringLiteral("data:image/png;base64,")));
    fill(*first, QStringLiteral("dave"), QStringLiteral("pw"));
    // An empty captcha field stops the page before anything is sent.
    EXPECT_EQ(first->submit(), QStringLiteral("captcha"));
    EXPECT_EQ(first->errors().value(QStringLiteral("captcha")).toString(), QStringLiteral("Please enter the captcha"));

    // The page can only tell whether the field is empty, so a wrong code gets through to the
    // server.
    first->setProperty("captchaCode", QStringLiteral("wrong"));
    ASSERT_EQ(first->submit(), QString());
    submitSecondPage();
    EXPECT_EQ(snackbar(), QStringLiteral("Captcha is incorrect, please try again"));
    EXPECT_EQ(appRouter->location(), QStringLiteral("/register"));
    // The first page stayed alive beneath the second one and fetches the next challenge after the
    // refusal. The old code belongs to the old stamp, so the field is emptied with it.
    ASSERT_TRUE(waitUntil([&] { return first->challenge() && first->challenge()->stamp == QStringLiteral("1002"); }));
    EXPECT_TRUE(first->property("captchaCode").toString().isEmpty());
    EXPECT_EQ(first->property("username").toString(), QStringLiteral("dave")); // kept
    // The stamp and the code typed for it have to travel together; here they are still those of
    // the first image.
    EXPECT_EQ(lastRegistration().value("captcha_stamp", std::string()), "1001");
    EXPECT_EQ(lastRegistration().value("captcha_code", std::string()), "wrong");

    // The right code of the new image passes.
    first->setProperty("captchaCode", QStringLiteral("code2"));
    ASSERT_EQ(first->submit(), QString());
    submitSecondPage();
    EXPECT_EQ(appRouter->location(), QStringLiteral("/register/success"));
}

TEST_F(RegistrationTest, UnreadableChallengesShowNoImageAndNoMessage)
{
    server->info()["captcha"] = true;
    // One failing status and three bodies with status 200 that do not hold a challenge: an empty
    // object, an array, and an object whose picture is a number and which has no stamp.
    const QPair<int, const char *> replies[] = {{500, "{}"}, {200, "{}"}, {200, "[1]"}, {200, "{\"pic\":5}"}};
    for (const auto &[status, body] : replies) {
        captchaTable()["reply"] = {{"status", status}, {"body", body}};
        auto first = openFirstPage();
        EXPECT_FALSE(first->hasChallenge()) << body;
        EXPECT_TRUE(first->captchaImage().isEmpty()) << body;
        EXPECT_TRUE(snackbar().isEmpty()) << body;
        // Takes the page off the router again, so that the next round starts from the same place.
        appRouter->pop();
    }
}

TEST_F(RegistrationTest, WebCaptchaNeedsItsTokenAndLosesItWhenRejected)
{
    server->info()["captcha"] = true;
    server->info()["captcha_provider"] = "Image"; // not exactly "image": the web captcha
    auto first = openFirstPage();
    EXPECT_TRUE(first->usesWebCaptcha());
    EXPECT_FALSE(first->hasChallenge());
    // In web mode the picture route must not be asked at all.
    EXPECT_EQ(server->count(QStringLiteral("/auth/captcha")), 0);
    fill(*first, QStringLiteral("erin"), QStringLiteral("pw"));
    QStringList messages;
    QObject::connect(first.get(), &RegisterState::pageMessage, [&](const QString &m) { messages.append(m); });
    // There is no text field to mark for a web captcha, so the missing token is reported by a
    // signal and under the name "captchaToken".
    EXPECT_EQ(first->submit(), QStringLiteral("captchaToken"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please enter the captcha")});
    EXPECT_EQ(appRouter->location(), QStringLiteral("/register"));

    QUrl page;
    QObject::connect(first.get(), &RegisterState::captchaPageRequested, [&](const QUrl &u) { page = u; });
    first->openCaptchaPage();
    // The page's address is made from the base address of the selected server.
    EXPECT_EQ(page.toString(), *PmApiClient::instance().cachedBaseUrl() + QStringLiteral("/auth/captcha/page"));
    first->captchaPageClosed(QStringLiteral("forged"));
    first->captchaPageClosed(QString()); // closed without a result: the token stays
    EXPECT_EQ(first->captchaToken(), QStringLiteral("forged"));
    ASSERT_EQ(first->submit(), QString());
    const QVariantMap data = appRouter->top()->extra.toMap();
    EXPECT_EQ(data.value(QStringLiteral("captchaToken")).toString(), QStringLiteral("forged"));
    // Token and stamp exclude each other: the web captcha hands on only its token.
    EXPECT_FALSE(data.contains(QStringLiteral("captchaStamp")));
    submitSecondPage();
    EXPECT_EQ(snackbar(), QStringLiteral("Captcha is incorrect, please try again"));
    // The server has refused this token, so it is dropped and the user has to go through the
    // captcha page again.
    EXPECT_TRUE(first->captchaToken().isEmpty());
    EXPECT_EQ(appRouter->location(), QStringLiteral("/register"));
}

TEST_F(RegistrationTest, UnreachableServerRegistersWithoutCaptchaOrEmailPage)
{
    // The entry is built from the running server, so it has to be saved before the server goes.
    saveServerList({loopbackEntry(*server)});
    server.reset(); // nobody answers
    // Loading must end even though each request fails, or the helper would run into its time
    // limit.
    auto first = openFirstPage();
    EXPECT_FALSE(first->loadingServerInfo());
    // Without an answer both extras count as switched off, so the form can still be filled in.
    EXPECT_FALSE(first->captchaEnabled());
    EXPECT_FALSE(first->requiresEmail());
}

TEST_F(RegistrationTest, ABrokenCaptchaPictureLeavesThePageUsable)
{
    server->info()["captcha"] = true;
    // The stamp is readable and only the picture is broken, which tells this case apart from a
    // challenge that is unusable as a whole.
    captchaTable()["reply"] = {{"status", 200}, {"body", "{\"pic\":\"%%%not-base64%%%\",\"stamp\":7}"}};
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
Item {
    width: 600; height: 900
    RegisterScreen { anchors.fill: parent }
})")) << harness.errors().toStdString();
    QQuickItem *refresh = harness.find(QStringLiteral("captchaRefresh"));
    ASSERT_TRUE(refresh);
    // The button becomes usable once loading has ended, so the checks below do not look at a page
    // that is still waiting.
    ASSERT_TRUE(waitUntil([&] { return refresh->isVisible() && refresh->isEnabled(); }, 10'000));
    EXPECT_FALSE(harness.find(QStringLiteral("captchaImage"))->isVisible());
    QQuickItem *placeholder = harness.find(QStringLiteral("captchaPlaceholderText"));
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->property("text").toString(),
              QStringLiteral("The captcha image cannot be shown; refresh for a new one"));
    EXPECT_TRUE(harness.find(QStringLiteral("captchaField"))->isVisible());

    // A refresh with a good picture shows it.
    captchaTable().erase("reply");
    // The override was removed before this click, as the click is what makes the screen ask for
    // the next picture.
    harness.click(refresh);
    ASSERT_TRUE(waitUntil([&] { return harness.find(QStringLiteral("captchaImage"))->isVisible(); }, 10'000));
}

} // namespace
