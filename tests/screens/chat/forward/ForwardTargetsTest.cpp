// SPDX-License-Identifier: GPL-3.0-or-later
// Which chats the forward picker offers, how its search narrows them, what a forward sends for
// each kind of message, and the list as the view sees it.
#include "ForwardFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

// Checks the steps of a forward, first as plain functions over tables of cases, then through the
// picker's own state. forwardCandidates joins contacts and rooms into targets,
// filterForwardTargets narrows them by a query, and forwardContentOf turns a message into what is
// sent, or into nullopt if it cannot be forwarded. The last two tests build a picker over the
// store that ForwardTest fills and watch its model signals and its texts. The tables are made
// before any SetUp runs, so their cases cannot rely on the fake server or the signed-in account.
QStringList keysOf(const QList<ForwardTarget> &targets)
{
    QStringList out;
    for (const ForwardTarget &t : targets)
        out << t.roomKey;
    return out;
}

ContactEntry contact(const char *key, const char *name)
{
    return {QString::fromLatin1(key), QString::fromUtf8(name), {}};
}
ChatRoomSummary chat(const char *key, const char *name)
{
    // The type is left unset on purpose of the cases: U9 and G4 differ only in key and name, yet
    // one is dropped and the other kept, so the key has to decide.
    ChatRoomSummary r;
    r.key = QString::fromLatin1(key);
    r.name = QString::fromUtf8(name);
    return r;
}

struct CandidateCase {
    const char *name;
    QList<ContactEntry> contacts;
    QList<ChatRoomSummary> rooms;
    QList<ForwardTarget> expected;
};
// gtest finds this overload through the type's namespace and prints the case name where it would
// otherwise dump raw bytes.
void PrintTo(const CandidateCase &c, std::ostream *os) { *os << c.name; }

class CandidatesTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(CandidatesTest, ContactsThenGroupsEachKeyOnce)
{
    const CandidateCase &c = GetParam();
    // Comparing the lists as a whole checks their order and length too, so a duplicate or a
    // swapped pair fails as surely as a wrong name.
    EXPECT_EQ(forwardCandidates(c.contacts, c.rooms), c.expected);
}

// The first entry for a key wins, and contacts come before rooms: U1 stays "Ann" although its room
// is called "Ann's chat". In StoreOrderKept the contacts U2, U1, U2 give U2 "Zed" and U1 "Amy",
// then the rooms G9, G1, G9 add G9 "Nine" and G1 "One". Nothing is sorted by name or key.
INSTANTIATE_TEST_SUITE_P(
    Forward, CandidatesTest,
    ::testing::Values(
        CandidateCase{"ContactWithADirectChatOnce",
                      {contact("U1", "Ann")},
                      {chat("U1", "Ann's chat"), chat("G2", "Team")},
                      {{"U1", "Ann", {}, false}, {"G2", "Team", {}, true}}},
        CandidateCase{"GroupInContactsAndRoomsOnceAndStillAGroup",
                      {contact("G3", "Choir")},
                      {chat("G3", "Choir room")},
                      {{"G3", "Choir", {}, true}}},
        CandidateCase{"DirectChatsWithStrangersLeftOut",
                      {},
                      {chat("U9", "Stranger"), chat("G4", "Club")},
                      {{"G4", "Club", {}, true}}},
        CandidateCase{
            "StoreOrderKept",
            {contact("U2", "Zed"), contact("U1", "Amy"), contact("U2", "Zed again")},
            {chat("G9", "Nine"), chat("G1", "One"), chat("G9", "Nine again")},
            {{"U2", "Zed", {}, false}, {"U1", "Amy", {}, false}, {"G9", "Nine", {}, true}, {"G1", "One", {}, true}}}),
    [](const ::testing::TestParamInfo<CandidateCase> &info) { return std::string(info.param.name); });

struct FilterCase {
    const char *name;
    const char *query;
    QStringList expected;
};
void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, ByNameElseByRoomKey)
{
    // The entries overlap on purpose of the queries: G120 contains the key G12, and its name holds
    // "bob" in capitals, so a match has to be by part of the text and without regard to case.
    const QList<ForwardTarget> all = {{"U21", "Bob", {}, false},
                                      {"U22", "Carol", {}, false},
                                      {"G5", QString::fromUtf8("Hiking club 登山"), {}, true},
                                      {"G12", "Work", {}, true},
                                      {"G120", "BOBSLEIGH", {}, true}};
    EXPECT_EQ(keysOf(filterForwardTargets(all, QString::fromUtf8(GetParam().query))), GetParam().expected);
}

// Spaces around the query are dropped, so three spaces equal no query and give all five. "  bOb "
// becomes a search for bob and finds Bob and BOBSLEIGH by name. No name contains "22", but the key
// U22 does, while U21 does not.
INSTANTIATE_TEST_SUITE_P(Forward, FilterTest,
                         ::testing::Values(FilterCase{"Empty", "", {"U21", "U22", "G5", "G12", "G120"}},
                                           FilterCase{"OnlySpaces", "   ", {"U21", "U22", "G5", "G12", "G120"}},
                                           FilterCase{"SpacesAndCapitals", "  bOb ", {"U21", "G120"}},
                                           FilterCase{"GroupByRoomKey", "g12", {"G12", "G120"}},
                                           FilterCase{"UserByUidDigits", "22", {"U22"}},
                                           FilterCase{"Chinese", "登山", {"G5"}}, FilterCase{"Nothing", "zzz", {}}),
                         [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

struct ContentCase {
    const char *name;
    ChatMessage message;
    // nullopt means that the message must be refused.
    std::optional<ForwardContent> expected;
};
void PrintTo(const ContentCase &c, std::ostream *os) { *os << c.name; }

ChatMessage plainMessage(MessageType type = MessageType::text, const QString &contentType = QStringLiteral("plain"))
{
    // Carries no media whatever the type, which is how the table gets an image with nothing to
    // send.
    ChatMessageData d;
    d.mid = 1;
    d.text = QStringLiteral("hello");
    d.type = type;
    d.contentType = contentType;
    return ChatMessage(std::move(d));
}
ChatMessage mediaMessage(MessageType type, std::optional<QString> hash)
{
    MessageMedia media;
    // Without a hash only a local path is left, as for a file that the server does not have.
    media.path = hash.value_or(QStringLiteral("/tmp/local.bin"));
    media.fileHash = hash;
    return plainMessage(type).copyWith({.media = media});
}

class ContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ContentTest, MediaGoesAsItsFileAndMergedForwardsAreRefused)
{
    EXPECT_EQ(forwardContentOf(GetParam().message), GetParam().expected);
}

// One expected value for image, video, audio and file: the kind of media is not kept, and the hash
// takes the place of the text.
const ForwardContent kFile{QStringLiteral("h1"), QStringLiteral("file"), QStringLiteral("h1")};

// The refusals have separate causes. The file without a hash has only a local path, the image has
// no media at all, the merged forward is refused by its type although its content type is plain,
// and the redirect by its content type although its type is text.
INSTANTIATE_TEST_SUITE_P(
    Forward, ContentTest,
    ::testing::Values(
        ContentCase{"Text", plainMessage(), ForwardContent{QStringLiteral("hello"), QStringLiteral("plain"), {}}},
        ContentCase{"Image", mediaMessage(MessageType::image, QStringLiteral("h1")), kFile},
        ContentCase{"Video", mediaMessage(MessageType::video, QStringLiteral("h1")), kFile},
        ContentCase{"Audio", mediaMessage(MessageType::audio, QStringLiteral("h1")), kFile},
        ContentCase{"File", mediaMessage(MessageType::file, QStringLiteral("h1")), kFile},
        ContentCase{"FileNotOnTheServer", mediaMessage(MessageType::file, std::nullopt), std::nullopt},
        ContentCase{"ImageWithoutMedia", plainMessage(MessageType::image), std::nullopt},
        ContentCase{"MergedForward", plainMessage(MessageType::mergedForward), std::nullopt},
        ContentCase{"RedirectContent", plainMessage(MessageType::text, QStringLiteral("redirect")), std::nullopt}),
    [](const ::testing::TestParamInfo<ContentCase> &info) { return std::string(info.param.name); });

using ForwardListTest = ForwardTest;

TEST_F(ForwardListTest, TheSearchNarrowsTheListRowByRow)
{
    ForwardTargetPickerState picker(ports());
    QAbstractItemModel *model = picker.targets();
    // Checks the model's consistency at every change from here on and aborts on a violation, so it
    // is attached before the first query.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);

    auto shown = [&] {
        QStringList keys;
        for (int row = 0; row < model->rowCount(); ++row)
            keys << model->index(row, 0).data(ForwardTargetListModel::RoomKeyRole).toString();
        return keys;
    };
    // Contacts come first, then groups. SetUp passes G5 ahead of G12, but the store lists them the
    // other way round and the picker follows the store.
    const QStringList everyone{bobKey, carolKey, "G12", "G5"}; // groups in chat-list order
    EXPECT_EQ(shown(), everyone);
    const QVariantMap carol = picker.targets()->get(1);
    EXPECT_EQ(carol.value("name"), QStringLiteral("Carol"));
    EXPECT_EQ(carol.value("avatarUrl"), QStringLiteral("http://a/c.png"));
    EXPECT_EQ(carol.value("isGroup"), false);
    EXPECT_EQ(picker.targets()->get(3).value("isGroup"), true);

    // The leading space is dropped and "g1" matches part of the key G12; G5 and both contacts go.
    picker.setQuery(QStringLiteral(" G1"));
    EXPECT_EQ(shown(), (QStringList{"G12"}));
    picker.setQuery(QStringLiteral("nobody"));
    EXPECT_EQ(picker.emptyText(), QStringLiteral("No results found"));
    picker.setQuery(QString());
    EXPECT_EQ(shown(), everyone);
    // Rows must leave and come back one by one: a reset would make a view rebuild every row, and a
    // dataChanged would mean that a row that stayed was touched.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_GT(removed.count(), 0);
    EXPECT_GT(inserted.count(), 0);

    // The store changed meanwhile: the next rebuild shows it.
    data().replaceRoomList({}, {});
    // A space searches for nothing, just like the empty query before it, but it is a different
    // string and so sets off the rebuild that reads the emptied store.
    picker.setQuery(QStringLiteral(" "));
    EXPECT_EQ(model->rowCount(), 0);
    // With no search text an empty list shows the hint; "No results found" is kept for a query
    // that matches nothing.
    EXPECT_EQ(picker.emptyText(), QStringLiteral("Search users and groups"));
}

TEST_F(ForwardListTest, TextsInEachLanguage)
{
    ForwardTargetPickerState picker(ports());
    const struct {
        const AppLocalizations *l10n;
        const char *title, *hint, *confirm;
    } languages[] = {
        {&AppLocalizationsEn::instance(), "Forward", "Search users and groups", "Forward this message to %1?"},
        {&AppLocalizationsZh::instance(), "转发", "请搜索用户和群聊", "将这条消息转发给 %1？"},
        {&AppLocalizationsOch::instance(), "轉發", "請尋用戶與群聊", "將此訊息轉發予 %1？"},
    };
    // English is already active from SetUp, so the first round need not signal a change. Only the
    // two switches after it must.
    QSignalSpy textsChanged(&picker, &ForwardTargetPickerState::textsChanged);
    for (const auto &l : languages) {
        L10n::instance().setActive(l.l10n);
        EXPECT_EQ(picker.texts().value("title").toString(), QString::fromUtf8(l.title));
        // The list has rows here, yet the text is the hint: it depends on the query, not on
        // whether the list is empty.
        EXPECT_EQ(picker.emptyText(), QString::fromUtf8(l.hint));
        // The %1 is still in the text at this point; the name of the chosen chat is filled in
        // later.
        EXPECT_EQ(picker.texts().value("confirmText").toString(), QString::fromUtf8(l.confirm));
    }
    EXPECT_GE(textsChanged.count(), 2); // zh and och at least
}

} // namespace
