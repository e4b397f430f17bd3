// SPDX-License-Identifier: GPL-3.0-or-later
// The list model every list of the app is built on: what a new list emits, and its paging.
#include "core/RecordListModel.h"
#include "AwaitTask.h"

#include <QAbstractItemModelTester>
#include <QCoro/QCoroFuture>
#include <QPromise>

#include <gtest/gtest.h>

#include <deque>

using namespace pm;

namespace {

struct Item {
    QString key;
    QString title;
    int unread = 0;
};

enum ItemRole { KeyRole = Qt::UserRole + 1, TitleRole, UnreadRole };

QList<RecordListModel<Item>::Role> itemRoles()
{
    return {{KeyRole, "key", [](const Item &i) { return QVariant(i.key); }},
            {TitleRole, "title", [](const Item &i) { return QVariant(i.title); }},
            {UnreadRole, "unread", [](const Item &i) { return QVariant(i.unread); }}};
}

class ItemModel : public RecordListModel<Item> {
public:
    explicit ItemModel(bool keyed = true)
        : RecordListModel(itemRoles(), keyed ? KeyOf([](const Item &i) { return i.key; }) : KeyOf())
    {}
};

/// Rows from keys: "b" is {b, "B", 0}; "b:T:3" sets the title and the unread count.
QList<Item> items(const QStringList &specs)
{
    QList<Item> out;
    for (const QString &spec : specs) {
        const QStringList parts = spec.split(QLatin1Char(':'));
        Item i{parts.at(0), parts.value(1, parts.at(0).toUpper()), parts.value(2, QStringLiteral("0")).toInt()};
        out.append(i);
    }
    return out;
}

QStringList shown(const QAbstractItemModel &model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        const QModelIndex i = model.index(r, 0);
        out.append(i.data(KeyRole).toString() + QLatin1Char(':') + i.data(TitleRole).toString() + QLatin1Char(':')
                   + QString::number(i.data(UnreadRole).toInt()));
    }
    return out;
}

/// Every signal a view would act on, as text.
class SignalLog {
public:
    explicit SignalLog(QAbstractItemModel *model)
    {
        QObject::connect(
            model, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex &a, const QModelIndex &b, const QList<int> &roles) {
                QStringList names;
                for (int role : roles)
                    names.append(role == KeyRole         ? QStringLiteral("key")
                                     : role == TitleRole ? QStringLiteral("title")
                                                         : QStringLiteral("unread"));
                lines.append(
                    QStringLiteral("changed %1-%2 %3").arg(a.row()).arg(b.row()).arg(names.join(QLatin1Char(','))));
            });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int first, int last) {
            lines.append(QStringLiteral("inserted %1-%2").arg(first).arg(last));
        });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int first, int last) {
            lines.append(QStringLiteral("removed %1-%2").arg(first).arg(last));
        });
        QObject::connect(model, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex &, int first, int, const QModelIndex &, int to) {
                             lines.append(QStringLiteral("moved %1->%2").arg(first).arg(to));
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] { lines.append(QStringLiteral("reset")); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, [this] { lines.append(QStringLiteral("layout")); });
    }
    QStringList lines;
};

TEST(RecordListModelTest, NewRowsEmitOnlyWhatDiffers)
{
    struct Case {
        const char *what;
        bool keyed;
        QStringList before, after, signalLines;
    };
    const Case cases[] = {
        {"same rows", true, {"a", "b", "c"}, {"a", "b", "c"}, {}},
        {"one role of one row", true, {"a", "b", "c"}, {"a", "b:B:4", "c"}, {"changed 1-1 unread"}},
        {"two roles of one row", true, {"a", "b", "c"}, {"a", "b:Bee:4", "c"}, {"changed 1-1 title,unread"}},
        {"a row in the middle", true, {"a", "c"}, {"a", "b", "c"}, {"inserted 1-1"}},
        {"a row at the end", true, {"a"}, {"a", "b"}, {"inserted 1-1"}},
        {"neighbouring new rows as one range", true, {"a"}, {"x", "y", "a", "z"}, {"inserted 0-1", "inserted 3-3"}},
        {"a row gone", true, {"a", "b", "c"}, {"a", "c"}, {"removed 1-1"}},
        {"neighbouring rows gone as one range", true, {"a", "b", "c", "d"}, {"a", "d"}, {"removed 1-2"}},
        {"all rows gone", true, {"a", "b"}, {}, {"removed 0-1"}},
        {"a row moved up, changed", true, {"a", "b", "c"}, {"c:C:9", "a", "b"}, {"moved 2->0", "changed 0-0 unread"}},
        {"a swap", true, {"a", "b"}, {"b", "a"}, {"moved 1->0"}},
        {"gone, new and changed at once",
         true,
         {"a", "b", "c"},
         {"x", "a:A:1", "c"},
         {"removed 1-1", "inserted 0-0", "changed 1-1 unread"}},
        {"a key twice", true, {"a"}, {"a", "a:A:2"}, {"inserted 1-1"}},
        {"by position: changed and longer",
         false,
         {"a", "b"},
         {"a", "x", "y"},
         {"changed 1-1 key,title", "inserted 2-2"}},
        {"by position: shorter", false, {"a", "b", "c"}, {"a"}, {"removed 1-2"}},
    };
    for (const Case &c : cases) {
        ItemModel model(c.keyed);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(items(c.before));
        SignalLog log(&model);
        model.setRows(items(c.after));
        EXPECT_EQ(log.lines, c.signalLines) << c.what;
        QStringList expected;
        for (const Item &i : items(c.after))
            expected.append(i.key + QLatin1Char(':') + i.title + QLatin1Char(':') + QString::number(i.unread));
        EXPECT_EQ(shown(model), expected) << c.what;
    }
}

TEST(RecordListModelTest, SingleRowChangesAndWhatQmlReads)
{
    ItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int counts = 0;
    QObject::connect(&model, &ListModelBase::countChanged, [&] { ++counts; });
    SignalLog log(&model);
    model.appendRecords(items({"a", "c"}));
    model.insertRecord(1, items({"b"}).at(0));
    model.replaceRecord(1, items({"b"}).at(0)); // equal: nothing
    model.replaceRecord(1, items({"b:B:2"}).at(0));
    model.removeRecord(0);
    model.removeRecord(7); // outside: nothing
    EXPECT_EQ(log.lines, (QStringList{"inserted 0-1", "inserted 1-1", "changed 1-1 unread", "removed 0-0"}));
    EXPECT_EQ(counts, 3);
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(model.roleNames().value(TitleRole), QByteArray("title"));
    EXPECT_EQ(model.get(0), (QVariantMap{{"key", "b"}, {"title", "B"}, {"unread", 2}}));
    EXPECT_TRUE(model.get(2).isEmpty());
}

/// A page source whose pages the test answers one by one.
class FakePages : public PageSource<Item> {
public:
    QCoro::Task<Page<Item>> fetchPage(QVariant after) override
    {
        asked.append(after);
        auto promise = std::make_shared<QPromise<Page<Item>>>();
        promise->start();
        pending.push_back(promise);
        const Page<Item> page = co_await promise->future();
        co_return page;
    }
    void answer(Page<Item> page)
    {
        auto promise = pending.front();
        pending.pop_front();
        promise->addResult(std::move(page));
        promise->finish();
    }
    void fail(const QString &why)
    {
        auto promise = pending.front();
        pending.pop_front();
        promise->setException(std::make_exception_ptr(std::runtime_error(why.toStdString())));
        promise->finish();
    }
    QVariantList asked;
    std::deque<std::shared_ptr<QPromise<Page<Item>>>> pending;
};

Page<Item> page(const QStringList &keys, const QVariant &next, bool last = false, const QString &error = {})
{
    return {items(keys), next, last, error};
}

TEST(RecordListModelTest, PagesComeFromTheStoreThenTheServerUntilTheEnd)
{
    ItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto store = std::make_shared<FakePages>();
    auto server = std::make_shared<FakePages>();
    model.setPageSources({store, server});
    SignalLog log(&model);

    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    model.fetchMore({}); // one page at a time
    EXPECT_TRUE(model.fetching());
    EXPECT_FALSE(model.canFetchMore({}));
    ASSERT_EQ(store->asked.size(), 1);
    EXPECT_FALSE(store->asked.at(0).isValid());
    store->answer(page({"a", "b"}, QStringLiteral("after-b")));
    ASSERT_TRUE(test::waitUntil([&] { return !model.fetching(); }));

    model.fetchMore({});
    ASSERT_EQ(store->asked.size(), 2);
    EXPECT_EQ(store->asked.at(1), QVariant(QStringLiteral("after-b")));
    store->answer(page({"c"}, QStringLiteral("after-c"), true)); // the store has nothing older
    ASSERT_TRUE(test::waitUntil([&] { return !model.fetching(); }));

    // The server goes on where the store stopped.
    model.fetchMore({});
    EXPECT_EQ(store->asked.size(), 2);
    ASSERT_EQ(server->asked.size(), 1);
    EXPECT_EQ(server->asked.at(0), QVariant(QStringLiteral("after-c")));
    server->answer(page({"d", "e"}, {}, true));
    ASSERT_TRUE(test::waitUntil([&] { return !model.fetching(); }));

    EXPECT_FALSE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(server->asked.size(), 1);
    EXPECT_EQ(model.count(), 5);
    EXPECT_EQ(log.lines, (QStringList{"inserted 0-1", "inserted 2-2", "inserted 3-4"}));
}

TEST(RecordListModelTest, AFailedPageIsAskedForAgainOnRetryOnly)
{
    ItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto server = std::make_shared<FakePages>();
    model.setPageSources({server});
    model.fetchMore({});
    server->answer(page({"a"}, QStringLiteral("after-a")));
    ASSERT_TRUE(test::waitUntil([&] { return !model.fetching(); }));

    // A page can fail with its reason or by throwing; the rows stay, and a view asking for more
    // does not hammer the server.
    for (bool throws : {false, true}) {
        model.fetchMore({});
        const qsizetype asked = server->asked.size();
        if (throws)
            server->fail(QStringLiteral("offline"));
        else
            server->answer(page({"ignored"}, QStringLiteral("nowhere"), false, QStringLiteral("offline")));
        ASSERT_TRUE(test::waitUntil([&] { return !model.fetching(); }));
        EXPECT_EQ(model.fetchError(), QStringLiteral("offline")) << throws;
        EXPECT_FALSE(model.canFetchMore({}));
        model.fetchMore({});
        EXPECT_EQ(server->asked.size(), asked);

        model.retryFetch();
        EXPECT_TRUE(model.fetchError().isEmpty());
        ASSERT_EQ(server->asked.size(), asked + 1);
        EXPECT_EQ(server->asked.last(), QVariant(QStringLiteral("after-a"))); // the same page again
        server->answer(page({}, QStringLiteral("after-a")));
        ASSERT_TRUE(test::waitUntil([&] { return !model.fetching(); }));
    }
    EXPECT_EQ(shown(model), QStringList{"a:A:0"});
}

TEST(RecordListModelTest, NewSourcesStartOverAndDropTheOldSourcesPage)
{
    ItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto first = std::make_shared<FakePages>();
    model.setPageSources({first});
    model.fetchMore({});
    first->answer(page({"a"}, QStringLiteral("after-a")));
    ASSERT_TRUE(test::waitUntil([&] { return !model.fetching(); }));
    model.fetchMore({});

    auto second = std::make_shared<FakePages>();
    model.setPageSources({second});
    EXPECT_EQ(model.count(), 0);
    first->answer(page({"late"}, {}));
    model.fetchMore({});
    ASSERT_EQ(second->asked.size(), 1);
    EXPECT_FALSE(second->asked.at(0).isValid());
    second->answer(page({"x"}, {}, true));
    ASSERT_TRUE(test::waitUntil([&] { return !model.fetching(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(model), QStringList{"x:X:0"});
}

} // namespace
