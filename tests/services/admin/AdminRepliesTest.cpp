// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of the staff replies: what a page of accounts, a server file list and a list of
// punishments keep, and which replies count as none.
#include "core/Json.h"
#include "services/admin/AdminAccountsApi.h"
#include "services/l10n/AppLocalizations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace pm;
using namespace pm::api;

namespace {

// The parse result is dereferenced unchecked, so the text must be valid JSON; a bare value such as
// 42 will do.
Json parsed(const char *text) { return *json::parse(QString::fromUtf8(text)); }

} // namespace

TEST(AdminReplies, NumbersAreTruncatedAndOnlyFiniteInRangeValuesCount)
{
    // Fractions are cut toward zero, 3.99 to 3 and -3.99 to -3. The largest qint64 has to come
    // through exactly, which a detour over double would not give; 18446744073709551615 fits 64
    // unsigned bits but not qint64 and counts as none. Text, null and true are not taken for
    // numbers.
    const struct {
        const char *json;
        std::optional<qint64> expected;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {"3.99", 3},
        {"-3.99", -3},
        {"1e300", std::nullopt},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"18446744073709551615", std::nullopt},
        {"\"12\"", std::nullopt},
        {"null", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(truncatedInteger(parsed(c.json)), c.expected) << c.json;
}

TEST(AdminReplies, AUserPageKeepsItsAccountsAndPaginationAndRefusesMalformedReplies)
{
    const QString base = QStringLiteral("http://h:1");
    // A numeric uid becomes text and "x1" is kept as it is. The page number 2.7 is cut to 2.
    const std::optional<UserPage> page = readUserPage(
        QStringLiteral(R"({"users": [{"uid": 12, "username": "ann", "stat": " Admin ", "create_time": 1700000000},
                                     {"uid": "x1", "username": "bo", "stat": "", "email": "b@x"}],
                          "pagination": {"page": 2.7, "total": 137, "total_pages": 3, "has_more": true,
                                         "page_size": 50}})"),
        base);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->users.size(), 2);
    EXPECT_EQ(page->users[0].uid, QStringLiteral("12"));
    // The role is trimmed and lower-cased, " Admin " to "admin"; the empty stat of the second
    // account gives "user".
    EXPECT_EQ(page->users[0].effectiveRole(), QStringLiteral("admin"));
    EXPECT_EQ(page->users[0].avatarUrl(), QStringLiteral("http://h:1/avatar/get_avatar/user/12?v=0"));
    EXPECT_EQ(page->users[1].uid, QStringLiteral("x1"));
    EXPECT_EQ(page->users[1].effectiveRole(), QStringLiteral("user"));
    EXPECT_EQ(page->pagination, (Pagination{2, 137, 3, true}));

    // An empty pagination object gives default values, while a missing one leaves the page without
    // pagination. Both replies are still accepted.
    const std::optional<UserPage> bare = readUserPage(QStringLiteral(R"({"users": [], "pagination": {}})"), base);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->pagination, Pagination{});
    EXPECT_FALSE(readUserPage(QStringLiteral(R"({"users": []})"), base)->pagination);

    // One bad account refuses the page as a whole: a missing username, or a stat that is missing
    // or no text, is enough. An empty stat was accepted above.
    const char *none[] = {
        R"({"error": "permission_denied"})",
        R"({"users": {}, "pagination": {}})",
        R"({"users": [], "pagination": 3})",
        R"({"users": [{"uid": 1, "stat": "user"}]})",
        R"({"users": [{"uid": 1, "username": "a"}]})",
        R"({"users": [{"uid": 1, "username": "a", "stat": 5}]})",
        R"({"users": [7]})",
        "[1]",
        "False",
    };
    for (const char *reply : none)
        EXPECT_FALSE(readUserPage(QString::fromUtf8(reply), base)) << reply;
    EXPECT_FALSE(readUserPage(std::nullopt, base));
}

TEST(AdminReplies, AServerFileListReadsItsEntriesAndTheSummaryCountsOwnersAndBytes)
{
    // The second entry has 5.0 and 600.9, which are cut to 5 and 600. The third has neither hash
    // nor uid, and the size "big" of the fourth is read as 0 without refusing the list.
    const std::optional<std::vector<ServerFileEntry>> files = readServerFiles(QStringLiteral(
        R"([{"hash": "h1", "file_name": "a.txt", "uid": 5, "username": "ann", "size": 600, "ref_count": 2,
             "upload_user_count": 1},
            {"hash": "h2", "uid": 5.0, "size": 600.9},
            {"file_name": "c", "size": -50},
            {"hash": "h4", "uid": 9, "size": "big"}])"));
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), 4u);
    EXPECT_EQ((*files)[0].fileName(), QStringLiteral("a.txt"));
    EXPECT_EQ((*files)[0].username(), QStringLiteral("ann"));
    EXPECT_EQ((*files)[0].refCount, 2);
    EXPECT_EQ((*files)[1].uid, 5);
    EXPECT_EQ((*files)[1].size, 600);
    EXPECT_FALSE((*files)[1].fileName());
    EXPECT_FALSE((*files)[2].hash());
    EXPECT_FALSE((*files)[2].uid);
    EXPECT_EQ((*files)[3].size, 0);
    EXPECT_EQ((*files)[0].raw.value("file_name", std::string()), "a.txt");

    const auto summary = [&](std::vector<qsizetype> shown) { return summarizeServerFiles(*files, shown); };
    const ServerFileSummary two = summary({0, 1});
    // Two files, one owner since both have uid 5, and 600 + 600 bytes.
    EXPECT_EQ(two, (ServerFileSummary{2, 1, 1200}));
    EXPECT_EQ(formatBytes(two.totalBytes), QStringLiteral("1.2 KB"));
    // The entry without an owner counts as one more; its negative size adds nothing.
    EXPECT_EQ(summary({0, 1, 2, 3}), (ServerFileSummary{4, 3, 1200}));
    EXPECT_EQ(summary({}), (ServerFileSummary{0, 0, 0}));

    EXPECT_FALSE(readServerFiles(std::nullopt));
    EXPECT_FALSE(readServerFiles(QStringLiteral(R"({"error": "permission_denied"})")));
    EXPECT_TRUE(readServerFiles(QStringLiteral("[]"))->empty());
    // There are three ways to end: none for a missing reply or an error object, an empty list for
    // [], and an exception for an entry that is no object. A caller has to be ready for the last
    // as well.
    EXPECT_THROW((void)readServerFiles(QStringLiteral(R"([{"hash": "a"}, 3])")), std::exception);
}

TEST(AdminReplies, PunishmentsReadTheirKindExpiryAndActiveFlagAndABadMemberFailsTheList)
{
    const std::optional<QList<Punishment>> list = readPunishments(QStringLiteral(
        R"({"success": true, "punishments": [
            {"id": 3, "kind": "mute", "reason": "spam", "expires_at": 1700000000.0004, "active": true},
            {"id": null, "kind": "ban ", "reason": null, "expires_at": null, "active": "true"},
            {"kind": null, "expires_at": 0, "active": 1},
            {"id": 4.8, "kind": "ban", "active": false, "revoked_at": 5, "uid": 9, "issued_by": 1, "created_at": 2}]})"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4);
    EXPECT_EQ((*list)[0].kind, PunishmentKind::mute);
    // 1700000000.0004 seconds are 1700000000000.4 milliseconds; the part below a millisecond is
    // dropped.
    EXPECT_EQ((*list)[0].expiresAt, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));
    EXPECT_TRUE((*list)[0].active);
    EXPECT_EQ((*list)[1].id, 0);
    EXPECT_EQ((*list)[1].kind, PunishmentKind::warn); // wire texts match exactly
    EXPECT_EQ((*list)[1].reason, QString());
    EXPECT_FALSE((*list)[1].expiresAt);
    // It takes a JSON true to make a punishment active; the text "true" and the number 1 do not.
    EXPECT_FALSE((*list)[1].active);
    EXPECT_EQ((*list)[2].kind, PunishmentKind::warn);
    // An expiry of 0 is a real time, the start of 1970, whereas the null above gives no expiry.
    EXPECT_EQ((*list)[2].expiresAt, QDateTime::fromMSecsSinceEpoch(0));
    EXPECT_FALSE((*list)[2].active);
    EXPECT_EQ((*list)[3].id, 4);
    EXPECT_EQ((*list)[3].kind, PunishmentKind::ban);

    // A null member was allowed above, but a member of the wrong type or an expiry out of range
    // makes the whole list none. readServerFiles() differs: it throws on a bad entry.
    const char *failing[] = {
        R"({"punishments": [{"id": "3"}]})",
        R"({"punishments": [{"expires_at": "soon"}]})",
        R"({"punishments": [{"expires_at": 1e300}]})",
        R"({"punishments": [{"kind": 2}]})",
        R"({"punishments": [{"reason": []}]})",
        R"({"punishments": [{"uid": "a"}]})",
        R"({"punishments": [5]})",
        R"({"punishments": {}})",
        R"({"success": false, "error": "permission_denied"})",
        "[]",
        "not json",
    };
    for (const char *reply : failing)
        EXPECT_FALSE(readPunishments(QString::fromUtf8(reply))) << reply;
    EXPECT_FALSE(readPunishments(std::nullopt));
    EXPECT_TRUE(readPunishments(QStringLiteral(R"({"punishments": []})"))->isEmpty());
}

TEST(AdminReplies, ACreatedPunishmentIsSuccessOrOneErrorCode)
{
    // No expected value means success. That takes a JSON true, so the text "true" gives "unknown",
    // as does an empty error. A reply that is not a JSON object, such as [true], gives
    // "invalid_response", and no reply at all gives "network".
    const struct {
        std::optional<QString> reply;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral(R"({"success": true})"), std::nullopt},
        {QStringLiteral(R"({"success": false, "error": "permission_denied"})"), QStringLiteral("permission_denied")},
        {QStringLiteral(R"({"success": "true"})"), QStringLiteral("unknown")},
        {QStringLiteral(R"({"success": false, "error": ""})"), QStringLiteral("unknown")},
        {QStringLiteral("True"), QStringLiteral("invalid_response")},
        {QStringLiteral("[true]"), QStringLiteral("invalid_response")},
        {std::nullopt, QStringLiteral("network")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readPunishmentCreated(c.reply), c.expected) << c.reply.value_or("<none>").toStdString();
}

TEST(AdminReplies, TimesOutsideTheRangeOfADateAreNone)
{
    EXPECT_EQ(timeFromSeconds(parsed("1.5")), QDateTime::fromMSecsSinceEpoch(1500));
    EXPECT_EQ(timeFromSeconds(parsed("-1")), QDateTime::fromMSecsSinceEpoch(-1000));
    // 1e13 seconds are 1e16 milliseconds, which qint64 could still hold, so the limit is that of
    // the date and not of the integer.
    EXPECT_FALSE(timeFromSeconds(parsed("1e13")));
    // Multiplying the smallest qint64 by 1000 would overflow, so this value has to be refused and
    // not converted.
    EXPECT_FALSE(timeFromSeconds(parsed("-9223372036854775808")));
    EXPECT_FALSE(timeFromSeconds(Json(std::nan(""))));
    EXPECT_FALSE(timeFromSeconds(Json(INFINITY)));
}
