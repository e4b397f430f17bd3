// SPDX-License-Identifier: GPL-3.0-or-later
// The universal search's state over ports whose answers the test holds: the debounce, the
// minimum length, the newest search winning, failures, the group switch and group paging.
#include "AwaitTask.h"
#include "SearchPortsFake.h"
#include "TestApp.h"
#include "services/api/ApiError.h"
#include "services/api/info/FeatureFlags.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/router/AppRouter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pm;
using namespace pm::test;

namespace {

// Runs the search state without a screen or a server, on the ports of SearchPortsFake and a clock
// the test moves itself. A test calls make(), feeds text through type() or search(), and then
// looks at two sides: the calls the fake recorded and the rows and texts the state offers. With
// fake.hold set, requests stay open until the test answers them, which is how late, crossed and
// failed answers are staged. An answer takes effect once processEvents() has run, so it comes
// before the checks. TearDown() answers what is still open before it deletes the state.
class UniversalSearchStateTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        L10n::instance().setActive(&AppLocalizationsEn::instance());
        // The flags are a singleton, so a test that switched groups off would otherwise affect the
        // next one.
        setGroupChat(true);
    }
    void TearDown() override
    {
        // Open requests are finished while the state still exists, and no suspended coroutine is
        // left for the next test.
        fake.releaseAll();
        state.reset();
        AppTest::TearDown();
    }
    static void setGroupChat(bool on)
    {
        // The other features keep their defaults.
        ServerFeatures f;
        f.groupChat = on;
        FeatureFlags::instance().update(f);
    }
    // Replaces an earlier state. It does not call init(), so the minimum length stays at its
    // default of 2 unless the test does.
    UniversalSearchState &make()
    {
        state = std::make_unique<UniversalSearchState>(fake.ports());
        return *state;
    }
    /// Types the text and lets the debounce run out.
    void type(const QString &text)
    {
        state->onQueryChanged(text);
        advance(UniversalSearchState::kDebounceMs);
        // Lets the answers of unheld requests come in, so the rows can be checked right after
        // type().
        processEvents();
    }
    [[nodiscard]] QStringList userNames() const
    {
        QStringList out;
        for (const UserHitRow &r : state->users()->rows())
            out.append(r.hit.username);
        return out;
    }
    [[nodiscard]] QStringList groupNames() const
    {
        QStringList out;
        for (const GroupHitRow &r : state->groups()->rows())
            out.append(r.hit.groupname);
        return out;
    }
    [[nodiscard]] QStringList messageTexts() const
    {
        QStringList out;
        for (const MessageHitRow &r : state->messages()->rows())
            out.append(r.hit.message.text());
        return out;
    }
    /// The router's view of a signed-in session.
    static router::RouteEnvironment signedInEnvironment()
    {
        router::RouteEnvironment env;
        // A session lacking one of these parts would not stand for a signed-in user here.
        env.session.hasUid = env.session.hasProfile = env.session.hasToken = true;
        return env;
    }
    // serverEmpty() describes the blank view of the users and groups tabs; messagesEmpty() does
    // the same for messages. Tests compare the kind, which does not change with the language, as
    // well as the title.
    [[nodiscard]] QString emptyKind() const { return state->serverEmpty().value(QStringLiteral("kind")).toString(); }
    [[nodiscard]] QString emptyTitle() const { return state->serverEmpty().value(QStringLiteral("title")).toString(); }

    SearchPortsFake fake;
    std::unique_ptr<UniversalSearchState> state;
};

// --- Debounce and minimum length ------------------------------------------------------------------

TEST_F(UniversalSearchStateTest, TypingSearchesAfterTheLastPauseAndShortQueriesSendNothing)
{
    make();
    type(QStringLiteral("a"));
    // One character is below the default minimum of 2, which stops the message search as well as
    // the server ones.
    EXPECT_TRUE(fake.userCalls.isEmpty());
    EXPECT_TRUE(fake.messageCalls.isEmpty());
    EXPECT_EQ(state->query(), QStringLiteral("a"));
    EXPECT_EQ(emptyKind(), QStringLiteral("tooShort"));
    EXPECT_EQ(emptyTitle(), QStringLiteral("Enter at least 2 characters"));

    state->onQueryChanged(QStringLiteral("ab"));
    // 200 ms of the first pause are used up here. If the next keystroke did not restart it, the
    // search would fire during the advance below, which stops 1 ms short of a whole new pause.
    advance(200);
    state->onQueryChanged(QStringLiteral(" abc "));
    advance(UniversalSearchState::kDebounceMs - 1);
    EXPECT_TRUE(fake.userCalls.isEmpty()); // each keystroke starts the pause again
    advance(1);
    processEvents();
    ASSERT_EQ(fake.userCalls.size(), 1);
    EXPECT_EQ(fake.userCalls[0].keyword, QStringLiteral("abc")); // trimmed
    EXPECT_EQ(fake.groupCalls.size(), 1);
    EXPECT_EQ(fake.groupCalls[0].offset, 0);
    EXPECT_EQ(fake.messageCalls.size(), 1);
    EXPECT_EQ(userNames(), (QStringList{"abc0", "abc1"}));
    // There are rows, yet the kind is "noResults": it names what a tab would show if its list were
    // empty.
    EXPECT_EQ(emptyKind(), QStringLiteral("noResults"));

    // Enter searches at once and leaves no pending search behind.
    state->onQueryChanged(QStringLiteral("abcd"));
    // The direct search cancels the pause begun by the keystroke; otherwise "abcd" would be asked
    // twice.
    state->search(QStringLiteral("abcd"));
    EXPECT_FALSE(state->debouncePending());
    processEvents();
    EXPECT_EQ(fake.userCalls.size(), 2);
    // A pause that had survived would run out here and raise the count to 3.
    advance(UniversalSearchState::kDebounceMs);
    EXPECT_EQ(fake.userCalls.size(), 2);
}

TEST_F(UniversalSearchStateTest, TheServerMinimumLengthIsAtLeastOne)
{
    const struct {
        std::optional<qint64> server;
        // No value from the server means 2; 0 and -4 are lifted to 1, and 4 is taken as it is.
        int minimum;
    } cases[] = {{std::nullopt, 2}, {0, 1}, {-4, 1}, {1, 1}, {4, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.server.value_or(-999));
        fake.serverMinimum = c.server;
        // init() is what fetches the minimum and the avatar base, so each case starts with a new
        // state.
        make().init();
        processEvents();
        EXPECT_EQ(state->minimumLength(), c.minimum);
        EXPECT_EQ(state->avatarBase(), QStringLiteral("http://srv"));
    }
    // With 4, three characters are too short.
    type(QStringLiteral("abc"));
    // The state of the last case, with a minimum of 4, is still in use.
    EXPECT_TRUE(fake.userCalls.isEmpty());
    EXPECT_EQ(emptyTitle(), QStringLiteral("Enter at least 4 characters"));
}

// --- The newest search wins ---------------------------------------------------------------------

TEST_F(UniversalSearchStateTest, ASlowerOlderReplyNeverWinsOnAnyTab)
{
    for (const bool olderFirst : {false, true}) {
        SCOPED_TRACE(olderFirst ? "older answers first" : "older answers last");
        // Assigned in place, so the fake keeps its address and the ports of the previous round's
        // state still point to a living object until make() replaces it.
        fake = SearchPortsFake();
        fake.hold = true;
        make();
        type(QStringLiteral("ab"));
        // The first search is still open, so this makes a second call on each port: index 0 is
        // "ab", index 1 is "abc".
        type(QStringLiteral("abc"));
        ASSERT_EQ(fake.userCalls.size(), 2);
        ASSERT_EQ(fake.groupCalls.size(), 2);
        ASSERT_EQ(fake.messageCalls.size(), 2);
        // Answers all three ports for one search, so that search can finish before the other gets
        // its turn.
        const auto answer = [&](int i) {
            const QString kw = fake.userCalls[i].keyword;
            fake.userCalls[i].answer(fake.usersOf(kw));
            fake.groupCalls[i].answer(fake.pageOf(kw, 0));
            fake.messageCalls[i].answer({messageHit(QStringLiteral("G1"), kw + QStringLiteral(" said"))});
            processEvents();
        };
        // The newer search is index 1: the first round answers it before the older one, the second
        // round after it.
        answer(olderFirst ? 0 : 1);
        answer(olderFirst ? 1 : 0);
        EXPECT_EQ(state->query(), QStringLiteral("abc"));
        EXPECT_EQ(userNames(), (QStringList{"abc0", "abc1"}));
        EXPECT_EQ(groupNames(), (QStringList{"abc0", "abc1"}));
        EXPECT_EQ(messageTexts(), (QStringList{"abc said"}));
        EXPECT_FALSE(state->loading());
    }
}

TEST_F(UniversalSearchStateTest, ResultsForATextTheFieldNoLongerHoldsAreDropped)
{
    fake.hold = true;
    make();
    type(QStringLiteral("ab"));
    ASSERT_TRUE(state->loading());
    state->onQueryChanged(QStringLiteral("abx")); // still within the pause
    // Answers "ab" while the field already says "abx". The search ends, but its rows are not taken
    // over.
    fake.releaseAll();
    EXPECT_FALSE(state->loading());
    // query() names the search that was taken over, not the text in the field, so it is still
    // empty.
    EXPECT_TRUE(state->query().isEmpty());
    EXPECT_EQ(state->users()->count(), 0);
    // Now "abx" is sent; it is held as well, hence the second releaseAll().
    advance(UniversalSearchState::kDebounceMs);
    fake.releaseAll();
    EXPECT_EQ(state->query(), QStringLiteral("abx"));
    EXPECT_EQ(userNames(), (QStringList{"abx0", "abx1"}));
}

TEST_F(UniversalSearchStateTest, ADisposedScreenTakesNoAnswerAndStartsNothing)
{
    fake.hold = true;
    make();
    type(QStringLiteral("ab"));
    // Starts a pause that dispose() has to cancel. If it ran on, a second user call would appear
    // below.
    state->onQueryChanged(QStringLiteral("abc"));
    state->dispose();
    fake.releaseAll();
    advance(UniversalSearchState::kDebounceMs);
    EXPECT_EQ(fake.userCalls.size(), 1);
    EXPECT_EQ(state->users()->count(), 0);
    // A state deleted while its requests wait is not touched by their answers.
    type(QStringLiteral("zz"));
    make();
    type(QStringLiteral("abc"));
    // Deleted with requests open; the answers that follow resume coroutines whose state is gone.
    // There is nothing to compare, so the test passes by getting through.
    state.reset();
    fake.releaseAll();
}

// --- Failures and sessions ----------------------------------------------------------------------

TEST_F(UniversalSearchStateTest, AServerFailureEmptiesUsersAndGroupsButKeepsMessages)
{
    // The cases cross which server port fails with how. An ApiErrorException shows the server's
    // own message; other exceptions show the general text.
    const struct {
        const char *name;
        bool usersFail;
        bool apiError;
        const char *error;
    } cases[] = {
        {"users refused", true, true, "Too many searches"},
        {"groups refused", false, true, "Too many searches"},
        {"users unreachable", true, false, "Failed to load"},
        {"groups unreadable", false, false, "Failed to load"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fake = SearchPortsFake();
        fake.hold = true;
        make();
        type(QStringLiteral("ab"));
        // Generic because user and group calls are different types.
        const auto fail = [&](auto &call) {
            if (c.apiError)
                call.fail(
                    ApiErrorException(ApiError{QStringLiteral("SEARCH_BUSY"), QStringLiteral("Too many searches")}));
            else
                call.fail(std::runtime_error("searchUsers request failed"));
        };
        if (c.usersFail) {
            fail(fake.userCalls[0]);
            // The other port succeeds on purpose: one failure is enough to empty both server
            // lists.
            fake.groupCalls[0].answer(fake.pageOf(QStringLiteral("ab"), 0));
        } else {
            fake.userCalls[0].answer(fake.usersOf(QStringLiteral("ab")));
            fail(fake.groupCalls[0]);
        }
        fake.messageCalls[0].answer({messageHit(QStringLiteral("G1"), QStringLiteral("ab said"))});
        processEvents();
        EXPECT_EQ(state->error(), QString::fromUtf8(c.error));
        EXPECT_EQ(state->users()->count(), 0);
        EXPECT_EQ(state->groups()->count(), 0);
        EXPECT_FALSE(state->groupsHaveMore());
        EXPECT_EQ(messageTexts(), (QStringList{"ab said"}));
        EXPECT_EQ(emptyKind(), QStringLiteral("error"));
        // The title is the same in all cases; just the message below it carries the server's
        // words.
        EXPECT_EQ(emptyTitle(), QStringLiteral("Failed to load"));
        EXPECT_EQ(state->serverEmpty().value(QStringLiteral("message")).toString(), QString::fromUtf8(c.error));
        // Messages are judged by themselves, so their view never turns into the error.
        EXPECT_EQ(state->messagesEmpty().value(QStringLiteral("kind")).toString(), QStringLiteral("noResults"));
    }
    // The next search that goes through clears the error.
    fake.hold = false;
    // The state of the last failed case searches again, directly and without a pause. hold is
    // already off, so the answer comes at once.
    state->search(QStringLiteral("ab"));
    processEvents();
    EXPECT_FALSE(state->hasError());
    EXPECT_EQ(state->users()->count(), 2);
}

TEST_F(UniversalSearchStateTest, WithoutASessionOnlyMessagesAreSearched)
{
    fake.signedIn = false;
    make();
    type(QStringLiteral("ab"));
    // With no session the two server ports are not called at all, and that is not reported as an
    // error.
    EXPECT_TRUE(fake.userCalls.isEmpty());
    EXPECT_TRUE(fake.groupCalls.isEmpty());
    EXPECT_EQ(fake.messageCalls.size(), 1);
    EXPECT_FALSE(state->hasError());
    EXPECT_EQ(state->messages()->count(), 2);
    EXPECT_EQ(emptyKind(), QStringLiteral("noResults"));
}

TEST_F(UniversalSearchStateTest, MessageHitsAreTitledByTheRoomAliasOrTheBareRoomId)
{
    fake.aliases.insert(QStringLiteral("G1"), QStringLiteral("Crew"));
    make();
    // The hits read "ab said" in G1 and "and ab" in U5. G1 alone has an alias, and in the second
    // text the match begins at index 4.
    type(QStringLiteral("ab"));
    ASSERT_EQ(state->messages()->count(), 2);
    EXPECT_EQ(state->messages()->at(0).title, QStringLiteral("Crew"));
    EXPECT_EQ(state->messages()->at(1).title, QStringLiteral("U5"));
    // The snippet marks the match.
    EXPECT_EQ(state->messages()->at(1).snippet.highlightStart, 4);
}

TEST_F(UniversalSearchStateTest, ClearingResetsEveryListToTheIdleText)
{
    fake.groupsHaveMore = true;
    make();
    type(QStringLiteral("ab"));
    ASSERT_GT(state->users()->count(), 0);
    ASSERT_TRUE(state->groupsHaveMore());
    // This tells the state that the field is empty; the search with empty text then resets the
    // lists at once, without waiting out the pause.
    state->onQueryChanged(QString());
    state->search(QString());
    EXPECT_EQ(state->users()->count(), 0);
    EXPECT_EQ(state->groups()->count(), 0);
    EXPECT_EQ(state->messages()->count(), 0);
    EXPECT_FALSE(state->groupsHaveMore());
    EXPECT_EQ(emptyKind(), QStringLiteral("idle"));
    EXPECT_EQ(emptyTitle(), QStringLiteral("Enter keywords to start searching"));
}

TEST_F(UniversalSearchStateTest, TwentyUsersOrMoreShowTheCapNote)
{
    make();
    // 20 is also the limit sent with a user search, so a list that long may have been cut off; 19
    // cannot have been.
    for (const auto &[count, note] :
         {std::pair{19, ""}, std::pair{20, "Showing the first 20 matches. Refine your keyword to narrow it down."}}) {
        fake.usersPerSearch = count;
        type(QStringLiteral("ab"));
        EXPECT_EQ(state->usersCapText(), QString::fromUtf8(note));
    }
}

TEST_F(UniversalSearchStateTest, ALanguageChangeRewordsTheRowsAndTheEmptyTexts)
{
    make();
    type(QStringLiteral("ab"));
    // The two groups have gids 1 and 2: the first has 10 members and neither way in, the second 20
    // members and direct join.
    ASSERT_EQ(state->groups()->count(), 2);
    EXPECT_EQ(state->groups()->at(0).joinLabel, QStringLiteral("Invite only"));
    QSignalSpy changedRows(state->groups(), &QAbstractItemModel::dataChanged);
    QSignalSpy moved(state->groups(), &QAbstractItemModel::rowsMoved);
    // No new search follows; the rows on hand have to be reworded by the change alone.
    L10n::instance().setActive(&AppLocalizationsZh::instance());
    EXPECT_EQ(state->groups()->at(0).joinLabel, QString::fromUtf8("仅邀请"));
    EXPECT_EQ(state->groups()->at(1).memberText, QString::fromUtf8("20 位成员"));
    EXPECT_EQ(state->groups()->at(1).joinLabel, QString::fromUtf8("可直接加入"));
    // One change for each of the two rows, updated where they stand. Moved rows would mean the
    // list had been rearranged for a mere change of words.
    EXPECT_EQ(changedRows.count(), 2);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(emptyTitle(), QString::fromUtf8("没有找到结果"));
    L10n::instance().setActive(&AppLocalizationsOch::instance());
    // One character is too short for the minimum of 2, so the text checked next is the one with a
    // number in it.
    state->search(QStringLiteral("a"));
    EXPECT_EQ(emptyTitle(), QString::fromUtf8("至少輸入 2 字"));
}

// --- Groups -------------------------------------------------------------------------------------

TEST_F(UniversalSearchStateTest, TheGroupSwitchRemovesTheTabAndStopsGroupRequests)
{
    // With more pages to be had, a refusal to load them below can come just from the switch.
    fake.groupsHaveMore = true;
    make();
    type(QStringLiteral("ab"));
    ASSERT_EQ(fake.groupCalls.size(), 1);
    EXPECT_EQ(state->tabs(), (QStringList{"users", "groups", "messages"}));
    QSignalSpy changed(state.get(), &UniversalSearchState::changed);
    setGroupChat(false);
    // At least one signal; how many the update causes is left open.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(state->tabs(), (QStringList{"users", "messages"}));
    EXPECT_FALSE(state->groups()->canFetchMore({}));
    // Both ways to a group request are tried, the next page and a new search, and the count stays
    // at 1.
    state->loadMoreGroups();
    state->search(QStringLiteral("abc"));
    processEvents();
    EXPECT_EQ(fake.groupCalls.size(), 1);
    // The users are still searched, so the second search did run.
    EXPECT_EQ(fake.userCalls.size(), 2);
}

TEST_F(UniversalSearchStateTest, GroupsPageByTwentyThroughTheListModel)
{
    fake.groupsPerPage = 20;
    fake.groupsHaveMore = true;
    fake.hold = true;
    make();
    // The tester asks for more whenever rows come in, as a view at the end of the list does.
    QAbstractItemModelTester tester(state->groups(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The spy and the tester are locals and so are gone before TearDown() deletes the model they
    // watch.
    QSignalSpy inserted(state->groups(), &QAbstractItemModel::rowsInserted);
    type(QStringLiteral("ab"));
    // The users and messages are answered too, so that the whole search can finish; their content
    // does not matter here.
    fake.userCalls[0].answer({});
    fake.groupCalls[0].answer(fake.pageOf(QStringLiteral("ab"), 0));
    fake.messageCalls[0].answer({});
    ASSERT_TRUE(waitUntil([&] { return fake.groupCalls.size() == 2; }));
    EXPECT_EQ(state->groups()->count(), 20);
    // The offset is the number of groups already in the list.
    EXPECT_EQ(fake.groupCalls[1].offset, 20);
    EXPECT_EQ(fake.groupCalls[1].keyword, QStringLiteral("ab"));
    EXPECT_TRUE(state->loadingMoreGroups());
    EXPECT_FALSE(state->groups()->canFetchMore({})); // one page at a time
    // Asked directly in spite of canFetchMore(), to show that fetchMore() and loadMoreGroups()
    // also hold back while a page is open.
    state->groups()->fetchMore({});
    state->loadMoreGroups();
    processEvents();
    EXPECT_EQ(fake.groupCalls.size(), 2);

    // Set before pageOf() builds the last page, since the flag is copied into the page there.
    fake.groupsHaveMore = false;
    const qsizetype before = inserted.count();
    fake.groupCalls[1].answer(fake.pageOf(QStringLiteral("ab"), 20));
    processEvents();
    EXPECT_EQ(state->groups()->count(), 40);
    EXPECT_EQ(inserted.count(), before + 1); // the page goes in as one range
    // Row 20 is the first of the second page: offset 20 plus 0 plus 1 gives gid 21.
    EXPECT_EQ(state->groups()->at(20).hit.gid, 21);
    EXPECT_FALSE(state->loadingMoreGroups());
    EXPECT_FALSE(state->groupsHaveMore());
    EXPECT_FALSE(state->groups()->canFetchMore({}));
    processEvents();
    EXPECT_EQ(fake.groupCalls.size(), 2);
}

TEST_F(UniversalSearchStateTest, APageOfAnOlderQueryOrSearchIsNeverAppended)
{
    for (const bool newerAnswered : {true, false}) {
        SCOPED_TRACE(newerAnswered ? "newer search shown" : "newer search under way");
        fake = SearchPortsFake();
        fake.groupsHaveMore = true;
        make();
        type(QStringLiteral("ab"));
        // Held from here on, so the first search is complete while the next page and the next
        // search stay open.
        fake.hold = true;
        state->loadMoreGroups();
        // Index 0 is the "ab" search, 1 its next page at offset 2, and 2 will be the "abc" search.
        // The users and messages have no paging, so there "abc" is index 1.
        ASSERT_EQ(fake.groupCalls.size(), 2);
        type(QStringLiteral("abc"));
        ASSERT_EQ(fake.groupCalls.size(), 3);
        if (newerAnswered) {
            fake.userCalls[1].answer({});
            fake.groupCalls[2].answer(fake.pageOf(QStringLiteral("abc"), 0));
            fake.messageCalls[1].answer({});
            processEvents();
            ASSERT_EQ(groupNames(), (QStringList{"abc0", "abc1"}));
        }
        // The page of the old query arrives last. If it were appended, "ab2" and "ab3" would
        // follow the rows on show.
        fake.groupCalls[1].answer(fake.pageOf(QStringLiteral("ab"), 2));
        processEvents();
        if (newerAnswered)
            EXPECT_EQ(groupNames(), (QStringList{"abc0", "abc1"}));
        else
            EXPECT_EQ(groupNames(), (QStringList{"ab0", "ab1"}));
        // The newer search's paging is free to go on.
        EXPECT_FALSE(state->loadingMoreGroups());
        // In the second round this is what answers the "abc" search, so both rounds go on from the
        // same list.
        fake.releaseAll();
        fake.hold = false;
        state->loadMoreGroups();
        processEvents();
        EXPECT_EQ(fake.groupCalls.last().keyword, QStringLiteral("abc"));
        // Counted from the two "abc" rows, untouched by the dropped "ab" page.
        EXPECT_EQ(fake.groupCalls.last().offset, 2);
        EXPECT_EQ(groupNames(), (QStringList{"abc0", "abc1", "abc2", "abc3"}));
    }
}

TEST_F(UniversalSearchStateTest, AFailedPageKeepsTheGroupsAndAllowsAnotherTry)
{
    fake.groupsHaveMore = true;
    make();
    type(QStringLiteral("ab"));
    // The first page is already in; just the further pages are held and made to fail.
    fake.hold = true;
    const struct {
        bool apiError;
        const char *snackbar;
    } cases[] = {{true, "Too many searches"}, {false, "Operation failed, please retry"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.snackbar);
        // The second round asks for the same page again, which works only if the first failure
        // ended the loading.
        state->loadMoreGroups();
        ASSERT_TRUE(state->loadingMoreGroups());
        if (c.apiError)
            fake.groupCalls.last().fail(
                ApiErrorException(ApiError{QStringLiteral("SEARCH_BUSY"), QStringLiteral("Too many searches")}));
        else
            fake.groupCalls.last().fail(std::runtime_error("searchGroups request failed"));
        processEvents();
        // A failed page is reported in the snackbar, with the server's message for an API error
        // and a general text otherwise, while the list stays on show.
        EXPECT_EQ(SnackbarService::instance().messageText(), QString::fromUtf8(c.snackbar));
        EXPECT_FALSE(state->loadingMoreGroups());
        EXPECT_EQ(groupNames(), (QStringList{"ab0", "ab1"}));
        EXPECT_TRUE(state->groups()->canFetchMore({}));
    }
    // The search itself and the two failed pages.
    EXPECT_EQ(fake.groupCalls.size(), 3);
}

// --- Opening a hit ---------------------------------------------------------------------------------

TEST_F(UniversalSearchStateTest, AHitOpensTheProfileTheGroupOrTheChat)
{
    router::AppRouter router(false, true, &signedInEnvironment);
    // Starting on "/search" gives the pops below a page to return to.
    router.go(QStringLiteral("/search"));
    make().setRouter(&router);
    type(QStringLiteral("ab"));
    state->openUser(1);
    // Fake users are numbered from 100, so row 1 is uid 101; groups start at 1, so row 0 is gid 1.
    EXPECT_EQ(router.location(), QStringLiteral("/user/101"));
    router.pop();
    state->openGroup(0);
    EXPECT_EQ(router.location(), QStringLiteral("/group/1"));
    const QVariantMap args = router.topPage().value(QStringLiteral("args")).toMap();
    EXPECT_EQ(args.value(QStringLiteral("groupName")).toString(), QStringLiteral("ab0"));
    EXPECT_EQ(args.value(QStringLiteral("initialData")).toMap().value(QStringLiteral("groupname")).toString(),
              QStringLiteral("ab0"));
    router.pop();
    state->openMessage(1);
    // The second default message lies in room U5, and its room id becomes the last part of the
    // location.
    EXPECT_EQ(router.location(), QStringLiteral("/chat/U5"));
    // Rows outside the list open nothing.
    router.go(QStringLiteral("/search"));
    // The lists have two rows each: 7 lies past the end and -1 before the start.
    state->openUser(7);
    state->openMessage(-1);
    EXPECT_EQ(router.location(), QStringLiteral("/search"));
}

TEST_F(UniversalSearchStateTest, AStoredRoomIdThatIsNoRoomKeyOpensNothing)
{
    router::AppRouter router(false, true, &signedInEnvironment);
    router.go(QStringLiteral("/search"));
    // Held so that the test can put its own room id into the message hit.
    fake.hold = true;
    make().setRouter(&router);
    type(QStringLiteral("ab"));
    fake.userCalls[0].answer({});
    fake.groupCalls[0].answer({});
    fake.messageCalls[0].answer({messageHit(QStringLiteral("../admin"), QStringLiteral("ab"))});
    processEvents();
    // The hit is still listed; just opening it is refused, because its room id would otherwise
    // become part of a "/chat/" location.
    ASSERT_EQ(state->messages()->count(), 1);
    state->openMessage(0);
    EXPECT_EQ(router.location(), QStringLiteral("/search"));
}

} // namespace
