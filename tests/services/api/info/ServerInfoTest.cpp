// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/info/ServerInfo.h"
#include "core/Json.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pm;

namespace {
ServerInfo parseOk(const char *text)
{
    auto v = json::parse(QByteArrayView(text));
    EXPECT_TRUE(v) << text;
    QString why;
    auto info = ServerInfo::fromJson(v.value_or(Json::object()), &why);
    EXPECT_TRUE(info) << text << ": " << why.toStdString();
    return info.value_or(ServerInfo{});
}
} // namespace

TEST(ServerInfoTest, EmptyObjectGivesEveryDefault)
{
    const ServerInfo i = parseOk("{}");
    EXPECT_FALSE(i.captcha);
    EXPECT_EQ(i.captcha_provider, u"image");
    EXPECT_EQ(i.port_api, 7001);
    EXPECT_EQ(i.port_tcp, 21474);
    EXPECT_EQ(i.server_name, u"Pellmar");
    EXPECT_TRUE(i.allow_register);
    EXPECT_TRUE(i.media_features);
    EXPECT_EQ(i.daily_sticker_pack_creation_limit, -1);
    EXPECT_FALSE(i.groups_limit);
    EXPECT_FALSE(i.smtp_use_ssl);
    EXPECT_FALSE(i.external_auth_url);
    EXPECT_TRUE(i.default_join_targets.isEmpty());
    EXPECT_EQ(i.features, ServerFeatures{});
}

// Loose and optional members convert what they can and fall back otherwise.
TEST(ServerInfoTest, LooseMembersConvertOrFallBack)
{
    struct Case {
        const char *json;
        std::function<bool(const ServerInfo &)> holds;
    };
    const Case cases[] = {
        {R"({"port_api":"8080"})", [](auto &i) { return i.port_api == 8080; }},
        {R"({"port_api":"abc"})", [](auto &i) { return i.port_api == 7001; }},
        {R"({"port_api":10.5})", [](auto &i) { return i.port_api == 7001; }},
        {R"({"port_api":true})", [](auto &i) { return i.port_api == 7001; }},
        {R"({"port_tcp":null})", [](auto &i) { return i.port_tcp == 21474; }},
        {R"({"max_sticker_size":"-5"})", [](auto &i) { return i.max_sticker_size == -5; }},
        {R"({"groups_limit":"12"})", [](auto &i) { return i.groups_limit == 12; }},
        {R"({"groups_limit":"x"})", [](auto &i) { return !i.groups_limit; }},
        {R"({"groups_limit":null})", [](auto &i) { return !i.groups_limit; }},
        {R"({"max_file_size":9007199254740993})", [](auto &i) { return i.max_file_size == 9007199254740993LL; }},
        {R"({"allow_register":"No "})", [](auto &i) { return !i.allow_register; }},
        {R"({"allow_register":0})", [](auto &i) { return !i.allow_register; }},
        {R"({"allow_register":"maybe"})", [](auto &i) { return i.allow_register; }},
        {R"({"platform_auth_enabled":" YES"})", [](auto &i) { return i.platform_auth_enabled; }},
        {R"({"platform_auth_enabled":0.5})", [](auto &i) { return i.platform_auth_enabled; }},
        {R"({"platform_auth_shared_token_set":[1]})", [](auto &i) { return !i.platform_auth_shared_token_set; }},
        {R"({"external_auth_url":"  "})", [](auto &i) { return !i.external_auth_url; }},
        {R"({"external_auth_url":" https://id.example "})",
         [](auto &i) { return i.external_auth_url == QStringLiteral("https://id.example"); }},
        {R"({"platform_auth_issuer":7})", [](auto &i) { return i.platform_auth_issuer.isEmpty(); }},
        {R"({"rate_limits":[1]})", [](auto &i) { return !i.rate_limits; }},
        {R"({"rate_limits":{"login":5}})", [](auto &i) { return i.rate_limits && (*i.rate_limits)["login"] == 5; }},
        {R"({"default_asset_urls":{"a":null,"b":3,"c":"x"}})",
         [](auto &i) {
             return i.default_asset_urls.value("a") == u"null" && i.default_asset_urls.value("b") == u"3"
                 && i.default_asset_urls.value("c") == u"x";
         }},
        {R"({"default_asset_urls":"x"})", [](auto &i) { return i.default_asset_urls.isEmpty(); }},
        {R"({"default_join_targets":[1,"g2",true]})",
         [](auto &i) {
             return i.default_join_targets == QStringList{"1", "g2", "true"};
         }},
        {R"({"smtp_use_ssl":false,"verify_email":"code"})",
         [](auto &i) { return i.smtp_use_ssl == false && i.verify_email == QStringLiteral("code"); }},
        {R"({"features":"off"})", [](auto &i) { return i.features == ServerFeatures{}; }},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.holds(parseOk(c.json))) << c.json;
}

// A strictly typed member of another type rejects the whole reply.
TEST(ServerInfoTest, StrictMemberOfWrongTypeFailsTheParse)
{
    const char *cases[] = {
        R"({"captcha":"true"})",
        R"({"captcha_provider":1})",
        R"({"server_name":false})",
        R"({"smtp_use_ssl":1})",
        R"({"verify_email":{}})",
        R"({"media_features":"no"})",
        R"({"default_join_targets":"g1"})",
        R"({"settings_spec":{}})",
        R"({"settings_spec":[1]})",
        R"({"settings_spec":[{"key":"a","min":"1"}]})",
        R"({"settings_spec":[{"key":"a","options":"x"}]})",
        R"({"settings_spec":[{"key":5}]})",
        R"({"ice_servers":[{"urls":["stun:a",3]}]})",
        R"([])",
    };
    for (const char *text : cases) {
        QString why;
        EXPECT_FALSE(ServerInfo::fromJson(*json::parse(QByteArrayView(text)), &why)) << text;
        EXPECT_FALSE(why.isEmpty()) << text;
    }
}

TEST(ServerInfoTest, ProvidersIceServersAndSettingKeys)
{
    const ServerInfo i = parseOk(R"({
        "external_auth_providers":[{"name":"No id"},{"id":"","name":"Empty"},{"id":" gh ","name":"  "},
                                   {"id":"gl","name":" GitLab "},"x"],
        "ice_servers":[{"urls":""},{"urls":"stun:one","username":5,"credential":"c"},
                       {"urls":["turn:a","",  "turn:b"],"username":"u"},{"urls":[]},"skip"],
        "settings_spec":[{"key":"max_file_size","type":"int","category":"files","min":0,"max":10,"options":[]},{}]
    })");
    ASSERT_EQ(i.external_auth_providers.size(), 2);
    EXPECT_EQ(i.external_auth_providers[0], (ExternalAuthProvider{" gh ", " gh "}));
    EXPECT_EQ(i.external_auth_providers[1], (ExternalAuthProvider{"gl", "GitLab"}));

    ASSERT_EQ(i.ice_servers.size(), 2);
    EXPECT_EQ(json::dumpString(i.ice_servers[0]), QStringLiteral(R"({"urls":["stun:one"],"credential":"c"})"));
    EXPECT_EQ(json::dumpString(i.ice_servers[1]), QStringLiteral(R"({"urls":["turn:a","turn:b"],"username":"u"})"));

    ASSERT_EQ(i.settings_spec.size(), 2);
    EXPECT_EQ(i.settings_spec[0].key, u"max_file_size");
    EXPECT_TRUE(i.settings_spec[1].key.isEmpty());
}

TEST(ServerInfoTest, FeatureSwitchesReadDefaultAndWriteInOrder)
{
    const ServerInfo i = parseOk(R"({"features":{"chat":[false],"forum":false,"sticker":"no","presence":false}})");
    EXPECT_TRUE(i.features.privateChat && i.features.groupChat && i.features.groupCreate && i.features.friendRequest
                && i.features.readReceipt);
    EXPECT_FALSE(i.features.forum);
    EXPECT_TRUE(i.features.sticker);
    EXPECT_FALSE(i.features.presence);

    ServerFeatures f;
    f.groupCreate = false;
    f.announcement = false;
    EXPECT_EQ(json::dumpString(f.toJson()),
              QStringLiteral(R"({"chat":{"private_chat":true,"group_chat":true,"group_create":false,)"
                             R"("friend_request":true,"read_receipt":true},"forum":true,"sticker":true,)"
                             R"("announcement":false,"presence":true})"));
    EXPECT_EQ(ServerFeatures::fromJson(f.toJson()), f);
    EXPECT_EQ(ServerFeatures::fromJson(Json()), ServerFeatures{});
}
