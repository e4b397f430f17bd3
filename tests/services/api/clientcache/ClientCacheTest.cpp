// SPDX-License-Identifier: GPL-3.0-or-later
// Values the client caches must survive being handed out: a coroutine's co_return of a member
// once moved the cached base URL away, so the second caller got an empty address.
#include "AwaitTask.h"
#include "TestApp.h"
#include "services/api/PmApiClient.h"
#include "services/api/ServerArgument.h"

using namespace pm;

class ClientCacheTest : public test::AppTest {};

TEST_F(ClientCacheTest, BaseUrlIsTheSameOnEveryCall)
{
    ASSERT_TRUE(applyServerArgument(
        {QStringLiteral("pellmar_client"), QStringLiteral("--server"), QStringLiteral("http://127.0.0.1:7001")}));
    auto &client = PmApiClient::instance();
    const auto first = test::awaitTask(client.baseUrl());
    const auto second = test::awaitTask(client.baseUrl());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, QStringLiteral("http://127.0.0.1:7001"));
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(client.cachedBaseUrl().value_or(QString()), *first);
}
