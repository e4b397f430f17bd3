// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Errors.h"
#include "services/api/ApiError.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace pm;

TEST(ErrorsTest, FailureTextForEachKindOfException)
{
    struct Case {
        const char *name;
        std::function<void()> raise;
        QString expected;
    };
    const ApiErrorException apiError(ApiError{QStringLiteral("NOT_FOUND"), QStringLiteral("no such room")});
    const Case cases[] = {
        {"std subclass", [] { throw std::runtime_error("disk full"); }, QStringLiteral("disk full")},
        {"utf-8 text", [] { throw std::logic_error("Größe"); }, QStringLiteral("Größe")},
        {"own exception type", [&] { throw apiError; }, QStringLiteral("ApiErrorException(NOT_FOUND: no such room)")},
        {"non-std value", [] { throw 42; }, QStringLiteral("unknown failure")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
            FAIL() << "did not throw";
        } catch (...) {
            EXPECT_EQ(currentFailureText(), c.expected);
            EXPECT_EQ(describeFailure(std::current_exception()), c.expected);
        }
    }
    EXPECT_TRUE(describeFailure(nullptr).isEmpty());
}
