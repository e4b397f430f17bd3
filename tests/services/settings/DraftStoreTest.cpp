// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings/DraftStore.h"

#include "AwaitTask.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/settings/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

// Checks that drafts and enter-hint acknowledgements stay with one account on one server, by
// driving DraftStore and then looking at the raw preference entries it leaves. A draft is a pair
// of entries, its JSON text and the time of its save, whose names carry the account, the scope and
// a code of the id. The fixture loads the settings and signs in as uid 7; attaching another
// session switches the account. The stores are singletons, so a setting or sign-in changed midway
// holds for the steps after it. A second fixture puts in preferences that refuse writes, to see
// the failure reach the caller.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;
using pm::test::awaitTask;
using pm::test::awaitVoid;

namespace {

const QString kServerA = QStringLiteral("https://pm.example/~api");
const QString kServerB = QStringLiteral("https://other.example");
const QString kChat = DraftStore::kChatScope;

QJsonObject text(const QString &t) { return QJsonObject{{QStringLiteral("text"), t}}; }

class DraftStoreTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A failure here leaves SetUp before the sign-in, and GoogleTest then skips the test body.
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        signIn(kServerA, 7);
    }

    static DraftStore &drafts() { return DraftStore::instance(); }
    static platform::PreferencesChannel &prefs()
    {
        return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    }
    static void signIn(const QString &base, qint64 uid) { drafts().attach(SessionContext{base, uid, {}}); }
    static void setSetting(const QString &key, bool on)
    {
        // A fatal assertion in a helper ends only the helper: the failure is recorded, but the
        // calling test goes on. The same holds for save() and remove().
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(key, on)));
    }

    static void save(const QString &scope, const QString &id, const QJsonObject &values)
    {
        ASSERT_TRUE(awaitVoid(drafts().saveDraft(scope, id, values)));
    }
    static std::optional<QJsonObject> load(const QString &scope, const QString &id)
    {
        // value() takes off the wrapper of the awaited result; the optional that remains tells
        // whether there is a draft to show.
        return awaitTask(drafts().loadDraft(scope, id)).value();
    }
    static void remove(const QString &scope, const QString &id)
    {
        ASSERT_TRUE(awaitVoid(drafts().deleteDraft(scope, id)));
    }
    static QList<SavedDraft> list() { return awaitTask(drafts().listForumDrafts()).value(); }

    /// Every draft and draft-time entry in the preferences, of any account.
    static QStringList draftEntries()
    {
        QStringList out;
        for (const QString &k : prefs().keys()) {
            // The prefix has no closing underscore on purpose: it matches both "pellmar_draft_"
            // and "pellmar_draftmeta_", while "pellmar_ack_" stays out of the count.
            if (k.startsWith(QLatin1String("pellmar_draft")))
                out << k;
        }
        // Sorted, so that two listings can be compared whatever order the channel returns its keys
        // in.
        out.sort();
        return out;
    }
    static QString draftKey(const QString &scope, const QString &id)
    {
        // keyFor() gives nothing while signed out and value() would then throw, so this and
        // timeKey() need an attached account.
        return drafts().keyFor(QStringLiteral("draft"), scope, id).value();
    }
    static QString timeKey(const QString &scope, const QString &id)
    {
        return drafts().keyFor(QStringLiteral("draftmeta"), scope, id).value();
    }
};

// The expected names are spelled out in full here. Other tests build theirs with keyFor() and
// would follow a changed format without noticing, though entries already stored under the old
// names could no longer be found.
TEST_F(DraftStoreTest, KeysNameTheWholeAccountTheScopeAndTheIdInBase64Url)
{
    // base64url of "https://pm.example/~api:7" with its padding, then the scope, then the code of "???".
    const QString account = QStringLiteral("aHR0cHM6Ly9wbS5leGFtcGxlL35hcGk6Nw==");
    // The 25 bytes make eight groups of three with one byte over, hence the "==" at the end, which
    // stays part of the key.
    EXPECT_EQ(DraftStore::accountText(kServerA, 7), account);
    // Three "?" bytes (0x3F) split into the six-bit values 15, 51, 60 and 63, giving "Pz8_". The
    // last one tells the alphabets apart: 63 is "_" in base64url and "/" in standard base64.
    EXPECT_EQ(drafts().keyFor(QStringLiteral("draft"), kChat, QStringLiteral("???")),
              QStringLiteral("pellmar_draft_") + account + QStringLiteral("_chat_Pz8_"));
    // The scope goes in as plain text, underscores included; only the account and the id are
    // encoded.
    EXPECT_EQ(drafts().keyFor(QStringLiteral("ack"), QStringLiteral("group_enter_hint"), QStringLiteral("12")),
              QStringLiteral("pellmar_ack_") + account + QStringLiteral("_group_enter_hint_MTI="));

    save(kChat, QStringLiteral("U5"), text(QStringLiteral("hello")));
    const QString key = QStringLiteral("pellmar_draft_") + account + QStringLiteral("_chat_VTU=");
    // The draft is stored as compact JSON text, and its time as a number under the same account,
    // scope and code.
    EXPECT_EQ(prefs().value(key).toString(), QStringLiteral(R"({"text":"hello"})"));
    EXPECT_EQ(prefs().value(QStringLiteral("pellmar_draftmeta_") + account + QStringLiteral("_chat_VTU=")).toLongLong(),
              clock().nowMs());

    drafts().detach();
    EXPECT_EQ(drafts().keyFor(QStringLiteral("draft"), kChat, QStringLiteral("U5")), std::nullopt);
}

// Empty strings, nulls, empty lists and empty objects count as no content. Numbers and booleans
// count as content even when 0 or false, and so does a list or object with anything in it: the
// check does not look inside, so [null] and {"a":""} are kept.
TEST_F(DraftStoreTest, ValuesWithoutContentRemoveTheDraftAndItsTime)
{
    const struct {
        const char *json;
        bool kept;
    } cases[] = {
        {R"({"text":"hi"})", true},
        {R"({"text":"","n":0})", true},
        {R"({"flag":false})", true},
        {R"({"list":[null]})", true},
        {R"({"fields":{"a":""}})", true},
        {R"({"text":""})", false},
        {R"({})", false},
        {R"({"text":null,"list":[],"fields":{}})", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        // Each case starts from a stored draft, so that a save without content has to remove
        // something and not merely write nothing.
        save(kChat, QStringLiteral("U5"), text(QStringLiteral("earlier")));
        ASSERT_EQ(draftEntries().size(), 2);
        const QJsonObject values = QJsonDocument::fromJson(c.json).object();
        // Moves the clock off the first save, so a kept draft passes only if the second save also
        // renewed its time.
        clock().advance(1000);
        save(kChat, QStringLiteral("U5"), values);
        if (c.kept) {
            EXPECT_EQ(load(kChat, QStringLiteral("U5")), values);
            EXPECT_EQ(prefs().value(timeKey(kChat, QStringLiteral("U5"))).toLongLong(), clock().nowMs());
        } else {
            EXPECT_EQ(load(kChat, QStringLiteral("U5")), std::nullopt);
            EXPECT_TRUE(draftEntries().isEmpty()) << draftEntries().join(u' ').toStdString();
        }
    }
}

// Each row pairs a setting with a scope it governs and a scope of the other family, which has to
// go on working while the setting is off.
TEST_F(DraftStoreTest, AScopeSwitchedOffNeitherSavesNorLoadsButStillDeletes)
{
    const struct {
        const char *setting;
        QString off;
        QString on;
    } cases[] = {
        {"saveChatDrafts", kChat, DraftStore::kForumPostScope},
        {"saveForumDrafts", DraftStore::kForumCommentScope, kChat},
        {"saveForumDrafts", DraftStore::kForumCreateScope, kChat},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        setSetting(QString::fromLatin1(c.setting), true);
        save(c.off, QStringLiteral("1"), text(QStringLiteral("earlier")));
        setSetting(QString::fromLatin1(c.setting), false);

        // One save meets an existing draft and the other a new id: the first must not overwrite,
        // the second must not create.
        save(c.off, QStringLiteral("1"), text(QStringLiteral("later")));
        save(c.off, QStringLiteral("2"), text(QStringLiteral("new")));
        // Loading gives nothing although the entry is still there, so the next check reads the
        // preferences directly to tell a hidden draft from a deleted one.
        EXPECT_EQ(load(c.off, QStringLiteral("1")), std::nullopt);
        // The earlier draft is left as it was, and the other family is untouched.
        EXPECT_EQ(prefs().value(draftKey(c.off, QStringLiteral("1"))).toString(),
                  QStringLiteral(R"({"text":"earlier"})"));
        EXPECT_FALSE(prefs().contains(draftKey(c.off, QStringLiteral("2"))));
        save(c.on, QStringLiteral("1"), text(QStringLiteral("other")));
        EXPECT_EQ(load(c.on, QStringLiteral("1")), text(QStringLiteral("other")));

        // The setting is still off at this point; a user who turned drafts off can still get rid
        // of an old one.
        remove(c.off, QStringLiteral("1"));
        remove(c.on, QStringLiteral("1"));
        EXPECT_TRUE(draftEntries().isEmpty()) << draftEntries().join(u' ').toStdString();
        // Needed by the next row: the first one turns chat drafts off, and the second uses chat as
        // the scope that must still save.
        setSetting(QString::fromLatin1(c.setting), true);
    }
}

TEST_F(DraftStoreTest, DraftsBelongToOneAccountOnOneServer)
{
    save(kChat, QStringLiteral("U5"), text(QStringLiteral("mine")));
    ASSERT_TRUE(awaitVoid(drafts().ackEnterHint(3, QStringLiteral("Welcome"))));

    const struct {
        QString base;
        // The rows differ from the signed-in account in the uid alone, in the server, and in just
        // a trailing slash. The base is taken literally, so even the slash makes another account.
        qint64 uid;
    } others[] = {{kServerA, 8}, {kServerB, 7}, {kServerA + QLatin1Char('/'), 7}};
    for (const auto &o : others) {
        SCOPED_TRACE(o.base.toStdString() + " uid " + std::to_string(o.uid));
        signIn(o.base, o.uid);
        EXPECT_EQ(load(kChat, QStringLiteral("U5")), std::nullopt);
        EXPECT_FALSE(awaitTask(drafts().isEnterHintAcked(3, QStringLiteral("Welcome"))).value());
        // Deleting and clearing as the other account must not reach uid 7's entries, which are
        // checked after signing back in.
        remove(kChat, QStringLiteral("U5"));
        ASSERT_TRUE(awaitVoid(drafts().clear(DraftStore::kChatFamily)));
    }

    signIn(kServerA, 7);
    EXPECT_EQ(load(kChat, QStringLiteral("U5")), text(QStringLiteral("mine")));
    EXPECT_TRUE(awaitTask(drafts().isEnterHintAcked(3, QStringLiteral("Welcome"))).value());
}

TEST_F(DraftStoreTest, SignedOutEveryOperationDoesNothing)
{
    save(DraftStore::kForumPostScope, QStringLiteral("4"), text(QStringLiteral("kept")));
    // Taken after one real draft is stored, so the final comparison would show an entry removed
    // while signed out as well as one added. It compares names, not values.
    const QStringList before = prefs().keys();
    drafts().detach();

    save(kChat, QStringLiteral("U5"), text(QStringLiteral("x")));
    EXPECT_EQ(load(DraftStore::kForumPostScope, QStringLiteral("4")), std::nullopt);
    remove(DraftStore::kForumPostScope, QStringLiteral("4"));
    ASSERT_TRUE(awaitVoid(drafts().clear(DraftStore::kForumFamily)));
    EXPECT_TRUE(list().isEmpty());
    ASSERT_TRUE(awaitVoid(drafts().ackEnterHint(3, QStringLiteral("Welcome"))));
    EXPECT_FALSE(awaitTask(drafts().isEnterHintAcked(3, QStringLiteral("Welcome"))).value());
    EXPECT_EQ(prefs().keys(), before);
}

TEST_F(DraftStoreTest, ClearingOneFamilyKeepsTheOtherAndOtherAccounts)
{
    const QString forumScopes[] = {DraftStore::kForumPostScope, DraftStore::kForumCommentScope,
                                   DraftStore::kForumCreateScope};
    // Both accounts get the same scopes and ids, so only the account part of the key keeps their
    // entries apart.
    for (const qint64 uid : {7, 8}) {
        signIn(kServerA, uid);
        save(kChat, QStringLiteral("U5"), text(QStringLiteral("chat")));
        for (const QString &scope : forumScopes)
            save(scope, QStringLiteral("1/2"), text(scope));
        ASSERT_TRUE(awaitVoid(drafts().ackEnterHint(3, QStringLiteral("Welcome"))));
    }
    signIn(kServerA, 7);
    // The two account codes differ only at their end, "Nw==" for uid 7 and "OA==" for uid 8, so
    // the whole code is searched for. The result keeps the sorted order of draftEntries().
    const QStringList ofUid8 = [] {
        QStringList out;
        for (const QString &k : draftEntries()) {
            if (k.contains(DraftStore::accountText(kServerA, 8)))
                out << k;
        }
        return out;
    }();
    // One chat and three forum drafts, each with a time entry, make 8; the acknowledgement does
    // not match the draft prefix.
    ASSERT_EQ(ofUid8.size(), 8);

    ASSERT_TRUE(awaitVoid(drafts().clear(DraftStore::kForumFamily)));
    for (const QString &scope : forumScopes)
        EXPECT_EQ(load(scope, QStringLiteral("1/2")), std::nullopt) << scope.toStdString();
    EXPECT_EQ(load(kChat, QStringLiteral("U5")), text(QStringLiteral("chat")));
    EXPECT_TRUE(awaitTask(drafts().isEnterHintAcked(3, QStringLiteral("Welcome"))).value());
    // Nothing of the cleared drafts stays behind, not even their times.
    QStringList expected = ofUid8;
    // After the forum family is cleared, uid 7 keeps just the chat draft and its time, so 10
    // entries remain with the 8 of uid 8.
    expected << draftKey(kChat, QStringLiteral("U5")) << timeKey(kChat, QStringLiteral("U5"));
    expected.sort();
    EXPECT_EQ(draftEntries(), expected);

    ASSERT_TRUE(awaitVoid(drafts().clear(DraftStore::kChatFamily)));
    EXPECT_EQ(draftEntries(), ofUid8);
}

TEST_F(DraftStoreTest, ForumDraftsListNewestFirstThenUndatedByIdAndSkipWhatDoesNotRead)
{
    save(DraftStore::kForumPostScope, QStringLiteral("9"), text(QStringLiteral("old")));
    clock().advance(5000);
    save(DraftStore::kForumCommentScope, QStringLiteral("9/3"), text(QStringLiteral("new")));
    clock().advance(5000);
    save(kChat, QStringLiteral("U5"), text(QStringLiteral("not a forum draft")));
    // With the first save at T, the second came at T+5000 and the clock now stands at T+10000, so
    // these two values are the exact save times.
    const qint64 older = clock().nowMs() - 10'000;
    const qint64 newer = clock().nowMs() - 5'000;
    // Drafts without a time entry, and entries that do not read.
    prefs().setValue(draftKey(DraftStore::kForumPostScope, QStringLiteral("b")), QStringLiteral(R"({"t":"b"})"));
    // Written straight to the preferences, so no time entry comes with it. "b" was stored before
    // "a", which shows that undated drafts go by id and not by when they were written.
    prefs().setValue(draftKey(DraftStore::kForumCreateScope, QStringLiteral("a")), QStringLiteral(R"({"t":"a"})"));
    // From here on come values that are no JSON object: a list, a bare string, cut-off text, an
    // empty string and a number. Each must be skipped without spoiling the rest of the list.
    prefs().setValue(draftKey(DraftStore::kForumPostScope, QStringLiteral("list")), QStringLiteral("[1,2]"));
    prefs().setValue(draftKey(DraftStore::kForumPostScope, QStringLiteral("text")), QStringLiteral(R"("x")"));
    prefs().setValue(draftKey(DraftStore::kForumPostScope, QStringLiteral("broken")), QStringLiteral("{\"t\":"));
    prefs().setValue(draftKey(DraftStore::kForumPostScope, QStringLiteral("empty")), QString());
    prefs().setValue(draftKey(DraftStore::kForumPostScope, QStringLiteral("number")), qint64(42));
    // A time that is not a number makes the draft undated; it does not drop it.
    prefs().setValue(timeKey(DraftStore::kForumPostScope, QStringLiteral("b")), QStringLiteral("soon"));

    const QList<SavedDraft> expected = {
        {DraftStore::kForumCommentScope, QStringLiteral("9/3"), text(QStringLiteral("new")), newer},
        {DraftStore::kForumPostScope, QStringLiteral("9"), text(QStringLiteral("old")), older},
        {DraftStore::kForumCreateScope, QStringLiteral("a"), QJsonObject{{"t", "a"}}, std::nullopt},
        {DraftStore::kForumPostScope, QStringLiteral("b"), QJsonObject{{"t", "b"}}, std::nullopt},
    };
    const QList<SavedDraft> listed = list();
    ASSERT_EQ(listed.size(), expected.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed[i].kind, expected[i].kind);
        EXPECT_EQ(listed[i].key, expected[i].key);
        EXPECT_EQ(listed[i].meta, expected[i].meta);
        EXPECT_EQ(listed[i].updatedAt, expected[i].updatedAt);
    }
    for (const char *id : {"list", "text", "broken", "empty", "number"})
        EXPECT_EQ(load(DraftStore::kForumPostScope, QString::fromLatin1(id)), std::nullopt) << id;
}

TEST_F(DraftStoreTest, ListedDraftsAddressTheirOwnEntryWhateverUnderscoresTheyHold)
{
    // Ids whose codes hold "_" or "-", or none at all, in scopes that hold "_" themselves,
    // including one this client does not write.
    const struct {
        QString scope;
        QString id;
    } cases[] = {
        {DraftStore::kForumPostScope, QStringLiteral("???")},        // code "Pz8_"
        {DraftStore::kForumCommentScope, QStringLiteral("12/34_5")}, // code with no "_" but the id has one
        {DraftStore::kForumCommentScope, QStringLiteral(">>?")},     // "Pj4_"
        {DraftStore::kForumCreateScope, QStringLiteral("new")},
        {DraftStore::kForumPostScope, QStringLiteral("名字")},
        {DraftStore::kForumPostScope, QString()},
        {QStringLiteral("forum_poll_option"), QStringLiteral("7_??")},
    };
    // The text repeats scope and id, so every draft is distinct and a load that reached the wrong
    // entry would show.
    for (const auto &c : cases)
        save(c.scope, c.id, text(c.scope + QLatin1Char(':') + c.id));

    QList<SavedDraft> listed = list();
    ASSERT_EQ(listed.size(), qsizetype(std::size(cases)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scope.toStdString() + " " + c.id.toStdString());
        // The clock never moves between these saves, so the drafts share one time; each is looked
        // up by scope and id instead of by position.
        const auto found = std::find_if(listed.begin(), listed.end(),
                                        [&](const SavedDraft &d) { return d.kind == c.scope && d.key == c.id; });
        ASSERT_NE(found, listed.end());
        EXPECT_EQ(load(found->kind, found->key), found->meta);
        // Removes through the pair the list gave and then loads through the original one, which
        // proves that both name the same entry.
        remove(found->kind, found->key);
        EXPECT_EQ(load(c.scope, c.id), std::nullopt);
    }
    EXPECT_TRUE(list().isEmpty());
    EXPECT_TRUE(draftEntries().isEmpty()) << draftEntries().join(u' ').toStdString();
}

// A code that does not decode comes back unchanged instead of as an error or an empty id. "_w=="
// is well-formed base64url, but its byte 0xFF is not text. For "V*U=" decoding has to be strict,
// since Qt by default skips characters outside the alphabet and would produce some other id.
TEST_F(DraftStoreTest, IdCodesDecodeOnlyWhenTheyAreBase64UrlOfUtf8)
{
    const struct {
        const char *code;
        QString id;
    } cases[] = {
        {"VTU=", QStringLiteral("U5")},       {"Pz8_", QStringLiteral("???")},
        {"5ZCN5a2X", QStringLiteral("名字")}, {"", QString()},
        {"Pz8/", QStringLiteral("Pz8/")}, // the standard alphabet is not ours
        {"_w==", QStringLiteral("_w==")}, // the byte 0xFF is no UTF-8
        {"V*U=", QStringLiteral("V*U=")},     {"名字", QStringLiteral("名字")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DraftStore::decodeId(QString::fromUtf8(c.code)), c.id) << c.code;
}

TEST_F(DraftStoreTest, AnEnterHintIsAckedUntilItsTextChanges)
{
    EXPECT_FALSE(awaitTask(drafts().isEnterHintAcked(3, QStringLiteral("Welcome"))).value());
    ASSERT_TRUE(awaitVoid(drafts().ackEnterHint(3, QStringLiteral("Welcome"))));
    EXPECT_TRUE(awaitTask(drafts().isEnterHintAcked(3, QStringLiteral("Welcome"))).value());
    // The acknowledgement covers the text as well as the number, so an edited hint is shown again.
    EXPECT_FALSE(awaitTask(drafts().isEnterHintAcked(3, QStringLiteral("Welcome, be kind"))).value());
    // The number must match as a whole; 3 is not taken as the beginning of 30.
    EXPECT_FALSE(awaitTask(drafts().isEnterHintAcked(30, QStringLiteral("Welcome"))).value());
    // The acknowledgement is no draft: neither the list nor clearing sees it.
    ASSERT_TRUE(awaitVoid(drafts().clear(DraftStore::kForumFamily)));
    ASSERT_TRUE(awaitVoid(drafts().clear(DraftStore::kChatFamily)));
    EXPECT_TRUE(awaitTask(drafts().isEnterHintAcked(3, QStringLiteral("Welcome"))).value());
    EXPECT_TRUE(list().isEmpty());
}

/// A preferences store that reads nothing and refuses every write.
class RefusingPreferences final : public platform::PreferencesChannel {
public:
    // Takes the name of the regular preferences channel, so lookups by that name find this one.
    RefusingPreferences() : PreferencesChannel(platform::names::kPreferences) {}
    QVariant value(const QString &) const override { return {}; }
    bool contains(const QString &) const override { return false; }
    QStringList keys() const override { return {}; }
    bool setValue(const QString &, const QVariant &) override { return false; }
    // Refuses even though contains() denies every key, so deleting a draft that is not there fails
    // too.
    bool remove(const QString &) override { return false; }
    bool clear() override { return false; }
    QString filePath() const override { return {}; }
    void reload() override {}
};

class DraftStoreRefusedTest : public DraftStoreTest {
protected:
    bool registerPlugins() const override { return false; }
    void SetUp() override
    {
        // Calls the base SetUp directly and passes over DraftStoreTest's, which would first load
        // the settings. The refusing channel is registered before the sign-in, so nothing is saved
        // ahead of it.
        test::AppTest::SetUp();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("PreferencesPlugin"))
            .registerChannel(std::make_unique<RefusingPreferences>());
        signIn(kServerA, 7);
    }
};

TEST_F(DraftStoreRefusedTest, AWriteTheStoreRefusesReachesTheCaller)
{
    EXPECT_THROW(awaitVoid(drafts().saveDraft(kChat, QStringLiteral("U5"), text(QStringLiteral("x")))),
                 std::runtime_error);
    // Empty text has no content, so this save takes the removing path; the line before it covers
    // the writing path. Both must throw, or the caller would believe the change was stored.
    EXPECT_THROW(awaitVoid(drafts().saveDraft(kChat, QStringLiteral("U5"), text(QString()))), std::runtime_error);
    EXPECT_THROW(awaitVoid(drafts().deleteDraft(kChat, QStringLiteral("U5"))), std::runtime_error);
    EXPECT_THROW(awaitVoid(drafts().ackEnterHint(3, QStringLiteral("Welcome"))), std::runtime_error);
}

} // namespace
