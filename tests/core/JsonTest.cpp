// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Json.h"

#include <gtest/gtest.h>

using namespace pm;

TEST(JsonTest, SixtyFourBitIntegersStayExact)
{
    auto v = json::parse(QByteArrayView("{\"id\":9007199254740993,\"neg\":-9223372036854775808}"));
    ASSERT_TRUE(v);
    EXPECT_EQ(json::integer(*v, "id").value(), 9007199254740993LL);
    EXPECT_EQ(json::integer(*v, "neg").value(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(json::dump(*v), QByteArray("{\"id\":9007199254740993,\"neg\":-9223372036854775808}"));
}

TEST(JsonTest, MemberOrderIsKeptAndOutputIsCompactUtf8)
{
    Json obj = Json::object();
    obj["zeta"] = "你好";
    obj["alpha"] = 1;
    obj["detail_error"] = true;
    EXPECT_EQ(QString::fromUtf8(json::dump(obj)),
              QStringLiteral("{\"zeta\":\"你好\",\"alpha\":1,\"detail_error\":true}"));
}

TEST(JsonTest, StrictReadsRefuseOtherTypes)
{
    auto v = json::parse(QByteArrayView(R"({"n":"12","b":1,"s":5,"d":1.5})"));
    ASSERT_TRUE(v);
    EXPECT_FALSE(json::integer(*v, "n"));
    EXPECT_FALSE(json::boolean(*v, "b"));
    EXPECT_FALSE(json::string(*v, "s"));
    EXPECT_FALSE(json::integer(*v, "d"));
    EXPECT_DOUBLE_EQ(json::number(*v, "d").value(), 1.5);
    EXPECT_FALSE(json::string(*v, "missing"));
}

TEST(JsonTest, BadTextIsReportedNotThrown)
{
    QString error;
    EXPECT_FALSE(json::parse(QByteArrayView("{\"a\":"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(json::parse(QByteArrayView("")));
}

TEST(JsonTest, InvalidUtf8IsReplacedOnDump)
{
    Json s = std::string("a\xff"
                         "b");
    EXPECT_NO_THROW((void)json::dump(s));
}
