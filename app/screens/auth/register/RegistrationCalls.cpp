// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegistrationCalls.h"

#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/ApiError.h"
#include "services/api/PmApiClient.h"

#include <stdexcept>

namespace pm {

// Talks to the server for registration: fetches a captcha, sends the new account and activates it
// with a code. Each call builds its JSON fields, waits for the API client and turns the reply into
// a plain value. Exceptions do not reach the caller: they are caught, logged after the try block
// and replaced by a default answer, false or an empty optional. A challenge is accepted only if
// its picture is a text, while its stamp may have another JSON type and is then kept as its JSON
// text.
std::optional<CaptchaChallenge> CaptchaChallenge::fromJson(const Json &object)
{
    if (!object.is_object() || object.empty())
        return std::nullopt;
    const auto pic = json::string(object, "pic");
    if (!pic)
        return std::nullopt;
    CaptchaChallenge c;
    c.pic = *pic;
    if (const Json *stamp = json::member(object, "stamp"))
        c.stamp = stamp->is_string() ? json::toQt(stamp->get_ref<const std::string &>()) : json::dumpString(*stamp);
    return c;
}

namespace api {

// The parameters are taken by value because a coroutine goes on after its caller's temporaries are
// gone; references could dangle after the first wait.
QCoro::Task<RegisterAnswer> registerAccount(QString username, QString password, std::optional<QString> captchaCode,
                                            std::optional<QString> captchaStamp, std::optional<QString> captchaToken,
                                            std::optional<QString> email)
{
    std::exception_ptr failure;
    try {
        Json fields = Json::object();
        fields["username"] = json::toStd(username);
        fields["password"] = json::toStd(password);
        // An empty e-mail is left out, while the captcha fields are sent whenever they are
        // present, even if empty.
        if (email && !email->isEmpty())
            fields["email"] = json::toStd(*email);
        if (captchaStamp)
            fields["captcha_stamp"] = json::toStd(*captchaStamp);
        if (captchaCode)
            fields["captcha_code"] = json::toStd(*captchaCode);
        if (captchaToken)
            fields["captcha_token"] = json::toStd(*captchaToken);
        // Forced password form without uid or password: no session's credentials go along.
        const QString reply = co_await PmApiClient::instance().postEncrypted(
            QStringLiteral("/auth/register"), std::move(fields), std::nullopt, std::nullopt, true);
        const auto map = PmApiClient::decodeJsonMap(reply);
        if (map) {
            const Json *error = json::member(*map, "error");
            // An "error" that is present but null counts as no error, and the reply is then judged
            // by the truth test below.
            if (error && !error->is_null()) {
                const ApiError e = ApiError::fromJson(*map);
                // Kept apart from other errors because the caller reacts differently: it returns
                // the user to the captcha instead of showing a reason.
                if (e.code == QLatin1String("CAPTCHA_INVALID"))
                    co_return RegisterAnswer{RegisterResult::captchaInvalid, e.code, e.message};
                co_return RegisterAnswer{RegisterResult::failed, e.code, e.message};
            }
        }
        // Without an error entry only a true reply is a success; anything else fails with no code
        // and no message.
        co_return RegisterAnswer{
            PmApiClient::isTrueResponse(reply) ? RegisterResult::success : RegisterResult::failed, {}, {}};
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only after an exception, as the other paths have already returned.
    appLogger().error(QStringLiteral("register failed"), describeFailure(failure));
    co_return RegisterAnswer{};
}

QCoro::Task<bool> activateAccount(qint64 uid, qint64 code)
{
    std::exception_ptr failure;
    try {
        Json fields = Json::object();
        // Both values go out as JSON numbers, not as text.
        fields["uid"] = uid;
        fields["activate_code"] = code;
        const QString reply = co_await PmApiClient::instance().postEncrypted(
            QStringLiteral("/auth/activate"), std::move(fields), std::nullopt, std::nullopt, true);
        co_return PmApiClient::isTrueResponse(reply);
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("activateAccount failed"), describeFailure(failure));
    co_return false;
}

// An empty result has two kinds of cause: another status than 200 or an empty object is accepted
// quietly, while a malformed reply is logged as an error.
QCoro::Task<std::optional<CaptchaChallenge>> getCaptcha(QString baseUrl)
{
    std::exception_ptr failure;
    try {
        const HttpResponse response = co_await PmApiClient::instance().get(baseUrl + QStringLiteral("/auth/captcha"));
        if (response.status != 200)
            co_return std::nullopt;
        const auto doc = json::parse(QByteArrayView(response.body));
        // These throws do not leave the function; they lead to the handler below, so bad replies
        // and network failures are logged in one place.
        if (!doc)
            throw std::runtime_error("captcha reply is not JSON");
        if (!doc->is_object())
            throw std::runtime_error("captcha reply is not an object");
        // Must come before fromJson, which also returns nothing for an empty object and would make
        // this quiet case look like a bad picture.
        if (doc->empty())
            co_return std::nullopt;
        const auto challenge = CaptchaChallenge::fromJson(*doc);
        if (!challenge)
            throw std::runtime_error("captcha pic is not a text");
        co_return challenge;
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("getCaptcha failed"), describeFailure(failure));
    co_return std::nullopt;
}

} // namespace api

} // namespace pm
