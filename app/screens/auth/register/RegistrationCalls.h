// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace pm {

/// How a registration request ended.
enum class RegisterResult { success, failed, captchaInvalid };

/// The result and, for a refusal, what the server said: its error code and message.
struct RegisterAnswer {
    RegisterResult result = RegisterResult::failed;
    QString errorCode;
    QString errorMessage;
};

/// One image captcha: the picture in standard base64 and the server's stamp for it.
struct CaptchaChallenge {
    QString pic;
    QString stamp; // the text form of whatever value the server sent

    /// nullopt for an empty object or a pic that is not a text.
    [[nodiscard]] static std::optional<CaptchaChallenge> fromJson(const Json &object);
};

namespace api {
/// POST /auth/register without session credentials; each optional text only when given (the
/// e-mail only when not empty). Never fails: failures are `failed`, with the server's reason when it gave one.
QCoro::Task<RegisterAnswer> registerAccount(QString username, QString password, std::optional<QString> captchaCode,
                                            std::optional<QString> captchaStamp, std::optional<QString> captchaToken,
                                            std::optional<QString> email);
/// POST /auth/activate: true when the reply ends in "True".
QCoro::Task<bool> activateAccount(qint64 uid, qint64 code);
/// GET <base>/auth/captcha: a challenge, or none (logged).
QCoro::Task<std::optional<CaptchaChallenge>> getCaptcha(QString baseUrl);
} // namespace api

} // namespace pm
