// SPDX-License-Identifier: GPL-3.0-or-later
// The pack editor: adding stickers from picked files (the code dialog, the size check, the
// server's refusals), deleting and reordering them, and deleting the pack after its question.
#include "StickerScreensFixture.h"
#include "screens/stickers/StickerPackEditorState.h"
#include "services/api/PmApiClient.h"

#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

// Tests start signed in, with a pack of three stickers that the signed-in user made. loadEditor
// puts the QML editor in a window and hands out its C++ state, so a test can press the real
// buttons or call the state directly, and then compare shownSlugs with serverSlugs.
class StickerPackEditorTest : public StickerScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because addPack writes to the store of the fake server and
        // uses uid, and because it registers the scripted file picker.
        StickerScreenTest::SetUp();
        pack = addPack("Mine", "mine", {"one", "two", "three"}, uid);
        signIn();
    }
    // Gives false when the QML does not load, when the editor exposes no state of the expected
    // type, or when the stored pack cannot be read as a record. The id must name a pack the store
    // holds, since the lookup is dereferenced.
    bool loadEditor(QmlHarness &h, const QString &id)
    {
        h.view().resize(480, 760);
        // The scene counts closeRequested in closes, so a test can tell a close that never came
        // from one that came twice.
        if (!h.loadText(R"(
import QtQuick
import Pellmar
ThemeScope {
    anchors.fill: parent
    property alias editor: editor
    property int closes: 0
    StickerPackEditor { id: editor; anchors.fill: parent; onCloseRequested: closes++ }
    AlertLayer { }
}
)"))
            return false;
        // qvariant_cast gives a null pointer when the property holds another type, and the check
        // below turns that into a failed load.
        state = qvariant_cast<StickerPackEditorState *>(
            qvariant_cast<QObject *>(h.root()->property("editor"))->property("editorState"));
        const std::optional<StickerPack> record = StickerPack::fromJson(*store().pack(id));
        if (!state || !record)
            return false;
        // The editor gets its record straight from the fake store, so it starts with the stickers
        // the server has at this moment.
        state->setPackRecord(*record);
        return h.waitFrames();
    }
    // Reads the model rather than the drawn rows, so the result is the model's order even when a
    // row has not been laid out yet.
    QStringList shownSlugs() const
    {
        QStringList out;
        for (int i = 0; i < state->stickers()->rowCount(); ++i)
            out.append(state->stickers()->get(i).value(QStringLiteral("slug")).toString());
        return out;
    }
    // The pack must exist. A sticker without a slug gives an empty string, so the length still
    // equals the number of stickers.
    QStringList serverSlugs(const QString &id)
    {
        QStringList out;
        for (const Json &s : (*store().pack(id))["stickers"])
            out.append(QString::fromStdString(s.value("slug", std::string())));
        return out;
    }
    /// Picks the file, and answers the code dialog with code (none: leaves it open).
    void add(QmlHarness &h, const QString &path, std::optional<QString> code = std::nullopt)
    {
        // The last dialog has gone (its closing would swallow the next one's answer).
        ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("stickerCodeField")) == nullptr; }));
        // The answer must be set before the click, because the picker copies it at the moment it
        // is asked.
        chooseFile(path);
        h.click(QStringLiteral("addStickerButton"));
        ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("stickerCodeField")) != nullptr; }, 20'000));
        if (!code)
            return;
        // Setting the text enables or disables the submit button. The frames let that take effect,
        // since a click on a button that is still disabled would do nothing.
        h.findVisible(QStringLiteral("stickerCodeField"))->setProperty("text", *code);
        ASSERT_TRUE(h.waitFrames());
        h.click(QStringLiteral("addStickerSubmit"));
    }
    // Returns null when no button of that index is visible. The tests rely on this both ways: to
    // wait until the question is open and to wait until it is gone. In the pack question 0 cancels
    // and 1 confirms.
    QQuickItem *alertButton(QmlHarness &h, int index)
    {
        QQuickItem *found = nullptr;
        for (QQuickItem *i : h.findAll(QStringLiteral("alertButton_%1").arg(index)))
            if (i->isVisible())
                found = i;
        return found;
    }
    // A path with no recorded change reads as 0, so this can be asked before any upload.
    int uploads() { return store().changes.value(QStringLiteral("/sticker/upload")); }
    QString pack;
    // Null until loadEditor has run. The fixture borrows the pointer and does not delete it.
    StickerPackEditorState *state = nullptr;
};

} // namespace

TEST_F(StickerPackEditorTest, APngAndAnAnimatedStickerAreUploadedThenMadeWithTheirHash)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadEditor(h, pack)) << h.errors().toStdString();
    QQuickItem *button = h.findVisible(QStringLiteral("addStickerButton"));
    QList<bool> enabledWhileBusy;
    // Busy may come and go between two polls, so the button is sampled inside the signal. The
    // single false expected below means that the add raised busy once and that the button was
    // already disabled when it did.
    QObject::connect(state, &StickerPackEditorState::busyChanged, [&] {
        if (state->busy())
            enabledWhileBusy.append(button->isEnabled());
    });

    // With no code given the dialog stays open, so the suggestion can be read: "my cat.png" loses
    // its extension and its space becomes a dash, giving "my-cat".
    add(h, makeFile(QStringLiteral("my cat.png"), pngSticker(48, 48)));
    EXPECT_EQ(textOf(h.findVisible(QStringLiteral("stickerCodeField"))), QStringLiteral("my-cat"));
    ASSERT_EQ(picker->asked.size(), 1);
    EXPECT_EQ(picker->asked.first().extensions, (QStringList{"png", "jpg", "jpeg", "gif", "bmp", "svg", "tgs"}));
    EXPECT_FALSE(picker->asked.first().withData) << "the size is checked before the bytes are read";
    h.click(QStringLiteral("addStickerSubmit"));
    // Both conditions are needed: the new row shows that the list was refreshed, and the end of
    // busy shows that the button may be used again.
    ASSERT_TRUE(waitUntil([&] { return shownSlugs().size() == 4 && !state->busy(); }, 20'000));
    EXPECT_EQ(shownSlugs().last(), QStringLiteral("my-cat"));
    EXPECT_EQ(enabledWhileBusy, QList<bool>{false});
    EXPECT_TRUE(button->isEnabled());

    // The spaces around the code are on purpose: " dance " must reach the server as "dance".
    add(h, makeFile(QStringLiteral("a.b.tgs"), tgsSticker(10)), QStringLiteral(" dance "));
    ASSERT_TRUE(waitUntil([&] { return shownSlugs().size() == 5 && !state->busy(); }, 20'000));
    EXPECT_EQ(serverSlugs(pack), (QStringList{"one", "two", "three", "my-cat", "dance"}));
    const Json created = (*store().pack(pack))["stickers"].back();
    // The new sticker's hash must be one the store holds a file for, which ties the created record
    // to the bytes uploaded before it.
    EXPECT_TRUE(store().filePaths.contains(QString::fromStdString(created.value("file_hash", std::string()))));
    EXPECT_EQ(textOf(h.findVisible(QStringLiteral("editorStickerCount"))), QStringLiteral("5 stickers"));
}

TEST_F(StickerPackEditorTest, ACancelOrAnEmptyOrUnusableCodeSendsNothing)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadEditor(h, pack)) << h.errors().toStdString();
    picker->answer.reset(); // the file dialog cancelled
    h.click(QStringLiteral("addStickerButton"));
    // Waiting until the picker was asked proves the click arrived. Without it the missing dialog
    // below could simply mean that nothing had happened yet.
    ASSERT_TRUE(waitUntil([&] { return picker->asked.size() == 1; }));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_FALSE(h.findVisible(QStringLiteral("stickerCodeField")));

    // A file named ".png" has nothing before its extension, so no code is suggested and the submit
    // button stays disabled.
    add(h, makeFile(QStringLiteral(".png"), pngSticker()));
    EXPECT_EQ(textOf(h.findVisible(QStringLiteral("stickerCodeField"))), QString());
    QQuickItem *submit = h.findVisible(QStringLiteral("addStickerSubmit"));
    EXPECT_FALSE(submit->isEnabled());
    h.findVisible(QStringLiteral("stickerCodeField"))->setProperty("text", QStringLiteral("a+b"));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_FALSE(submit->isEnabled()) << "a slug no code can carry";
    h.click(QStringLiteral("addStickerCancel"));
    ASSERT_TRUE(h.waitFrames());
    // Calling the state directly goes round the disabled button and the closed dialog. After a
    // cancel there is no pending file, so even a usable code must not start an upload.
    state->submitCode(QStringLiteral("late")); // the dropped file is gone
    processEvents();
    EXPECT_EQ(uploads(), 0);
    EXPECT_EQ(shownSlugs().size(), 3);
}

TEST_F(StickerPackEditorTest, AFileOverTheServersLimitIsRefusedBeforeItIsRead)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadEditor(h, pack)) << h.errors().toStdString();
    // Both sizes are one byte past the limit: 2,097,153 against 2,097,152, and 10,485,761 against
    // 10,485,760. The second row shows that 10 MB applies when the server names no limit.
    const struct {
        qint64 infoLimit; // what /info names; -1: no limit named
        qint64 fileSize;
        const char *message;
    } cases[] = {
        {2 * 1024 * 1024, 2 * 1024 * 1024 + 1, "The file is larger than the server allows (2 MB)"},
        {-1, 10 * 1024 * 1024 + 1, "The file is larger than the server allows (10 MB)"},
    };
    for (const auto &c : cases) {
        server->info()["max_sticker_size"] = c.infoLimit;
        // Drops the server info the client holds, so that the limit just written is the one this
        // case is judged by.
        PmApiClient::instance().setServerInfo(nullptr);
        clearSnackbar();
        const QString path = makeFile(QStringLiteral("big.png"), QByteArray());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The file is grown without writing any image data, so its size is all that can cause the
        // refusal. It has to be closed at its final size before chooseFile, which takes the size
        // from the disk.
        f.resize(c.fileSize);
        f.close();
        chooseFile(path);
        ASSERT_TRUE(awaitVoid(state->pickFile(), 20'000));
        EXPECT_EQ(snackbar(), QString::fromUtf8(c.message));
        ASSERT_TRUE(h.waitFrames());
        EXPECT_FALSE(h.findVisible(QStringLiteral("stickerCodeField")));
    }
    EXPECT_EQ(uploads(), 0);
}

TEST_F(StickerPackEditorTest, EveryRefusalOfTheServerSaysTheAddFailed)
{
    QmlHarness h(QmlHarness::Animations::Off);
    // Its creator is another uid, so adding to this pack is refused for its owner and not for a
    // limit.
    const QString theirs = addPack("Theirs", "theirs", {"x"}, uid + 1000);
    const struct {
        const char *why;
        QString pack;
        // Sets up the one obstacle of the case. A limit of 3 already blocks a fourth sticker, and
        // a limit of 10 bytes is below the size of the PNG.
        std::function<void(fake::StickerStore &)> limit;
    } cases[] = {
        {"stickers per pack", pack, [](fake::StickerStore &s) { s.maxStickersPerPack = 3; }},
        {"file size on the server", pack, [](fake::StickerStore &s) { s.maxStickerSize = 10; }},
        {"not the creator", theirs, [](fake::StickerStore &) {}},
        {"a busy server", pack,
         [](fake::StickerStore &s) { s.refuse = [](const QString &path) { return path == u"/sticker/item/create"; }; }},
    };
    server->info()["max_sticker_size"] = 10 * 1024 * 1024; // the client lets the file through
    ASSERT_TRUE(loadEditor(h, pack)) << h.errors().toStdString();
    for (const auto &c : cases) {
        // The store is shared by all cases, so the limits and the refusal are put back first;
        // otherwise an earlier obstacle could cause a later failure.
        store().maxStickersPerPack = 24;
        store().maxStickerSize = 10 * 1024 * 1024;
        store().refuse = {};
        c.limit(store());
        // Points the same editor at the pack of this case, with the stickers the server has now.
        state->setPackRecord(*StickerPack::fromJson(*store().pack(c.pack)));
        const int before = int(state->stickers()->rowCount());
        clearSnackbar();
        add(h, makeFile(QStringLiteral("new.png"), pngSticker()), QStringLiteral("new"));
        // Every case ends in the same message, so the marker set by clearSnackbar is what keeps
        // the text of the case before from passing this wait.
        ASSERT_TRUE(waitUntil([&] { return snackbar() == QStringLiteral("Failed to add sticker"); }, 20'000)) << c.why;
        ASSERT_TRUE(waitUntil([&] { return !state->busy(); })) << c.why;
        EXPECT_EQ(state->stickers()->rowCount(), before) << c.why;
    }
}

// The reply's shape is no promise: the reloaded pack says whether the sticker was made.
TEST_F(StickerPackEditorTest, AnAddIsJudgedByTheReloadedPackNotByTheReply)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadEditor(h, pack)) << h.errors().toStdString();
    // The reply no longer reports success although the sticker is made. The fourth slug can
    // therefore come from the reloaded pack alone.
    store().createsSayNoSuccess = true;
    clearSnackbar();
    add(h, makeFile(QStringLiteral("new.png"), pngSticker()), QStringLiteral("new"));
    ASSERT_TRUE(waitUntil([&] { return shownSlugs().size() == 4 && !state->busy(); }, 20'000));
    // Still the marker, so no failure was reported for the add that worked.
    EXPECT_EQ(snackbar(), QStringLiteral("-"));
    // The pack holds four stickers by now, so this limit turns the next one down. The reloaded
    // pack then lacks "more", and that brings the failure message.
    store().maxStickersPerPack = 4;
    add(h, makeFile(QStringLiteral("more.png"), pngSticker()), QStringLiteral("more"));
    ASSERT_TRUE(waitUntil([&] { return snackbar() == QStringLiteral("Failed to add sticker"); }, 20'000));
    ASSERT_TRUE(waitUntil([&] { return !state->busy(); }));
    EXPECT_EQ(shownSlugs().size(), 4);
}

TEST_F(StickerPackEditorTest, DeletingAStickerAsksNothingAndARefusalSaysSo)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadEditor(h, pack)) << h.errors().toStdString();
    // The row is found by the sticker's id because the rows share the name of their delete button.
    // Index 1 is "two".
    QQuickItem *row = h.findVisible(QStringLiteral("editorSticker-")
                                    + state->stickers()->get(1).value("stickerId").toString());
    ASSERT_NE(row, nullptr);
    h.click(findItem(row, QStringLiteral("deleteStickerButton"), true));
    ASSERT_TRUE(waitUntil([&] { return shownSlugs() == QStringList{"one", "three"}; }, 20'000));
    EXPECT_EQ(serverSlugs(pack), (QStringList{"one", "three"}));

    store().refuse = [](const QString &path) { return path == u"/sticker/item/delete"; };
    ASSERT_TRUE(awaitVoid(state->deleteStickerNow(state->stickers()->get(0).value("stickerId").toString()), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to delete sticker"));
    EXPECT_EQ(shownSlugs(), (QStringList{"one", "three"}));
}

TEST_F(StickerPackEditorTest, DraggingAStickerSendsTheNewOrderAndARefusalBringsTheServersBack)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadEditor(h, pack)) << h.errors().toStdString();
    // Looks the row up by the sticker now at index i, so the items must be fetched before the drag
    // changes the order.
    const auto rowOf = [&](int i) {
        return h.findVisible(QStringLiteral("editorSticker-")
                             + state->stickers()->get(i).value("stickerId").toString());
    };
    QQuickItem *first = rowOf(0);
    QQuickItem *last = rowOf(2);
    ASSERT_TRUE(first && last);
    // The distance carries the first row half a row beyond the last one's place. With rows 50 high
    // and no gaps that is 100 - 0 + 25 = 125.
    drag(h, findItem(first, QStringLiteral("stickerDragHandle"), true), last->y() - first->y() + last->height() / 2);
    // Checked without waiting: the new order is shown at once, before the server has answered.
    EXPECT_EQ(shownSlugs(), (QStringList{"two", "three", "one"}));
    ASSERT_TRUE(waitUntil([&] { return serverSlugs(pack) == QStringList{"two", "three", "one"}; }, 20'000));

    store().refuse = [](const QString &path) { return path == u"/sticker/item/reorder"; };
    // The target is a gap counted while the sticker is still in its place, so 3 means behind the
    // last of three. Moving index 0 there turns two, three, one into three, one, two.
    state->reorderStickers(0, 3);
    EXPECT_EQ(shownSlugs(), (QStringList{"three", "one", "two"}));
    ASSERT_TRUE(waitUntil([&] { return snackbar() == QStringLiteral("The new order could not be saved"); }, 20'000));
    ASSERT_TRUE(waitUntil([&] { return shownSlugs() == QStringList{"two", "three", "one"}; }, 20'000));
}

TEST_F(StickerPackEditorTest, DeletingThePackAsksOnceAndClosesTheEditor)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadEditor(h, pack)) << h.errors().toStdString();
    h.click(QStringLiteral("deletePackButton"));
    ASSERT_TRUE(waitUntil([&] { return alertButton(h, 1) != nullptr; }));
    EXPECT_EQ(textOf(h.findVisible(QStringLiteral("alertTitle"))), QStringLiteral("Delete pack"));
    h.click(alertButton(h, 0)); // Cancel
    ASSERT_TRUE(waitUntil([&] { return alertButton(h, 1) == nullptr; }));
    // Lets a request sent by mistake after the cancel run before the pack is looked up.
    processEvents();
    EXPECT_NE(store().pack(pack), nullptr);

    store().refuse = [](const QString &path) { return path == u"/sticker/pack/delete"; };
    h.click(QStringLiteral("deletePackButton"));
    ASSERT_TRUE(waitUntil([&] { return alertButton(h, 1) != nullptr; }));
    h.click(alertButton(h, 1));
    ASSERT_TRUE(waitUntil([&] { return snackbar() == QStringLiteral("Failed to delete pack"); }, 20'000));
    // A refused delete must leave the editor open, since the pack still exists.
    EXPECT_EQ(h.root()->property("closes").toInt(), 0);

    store().refuse = {};
    h.click(QStringLiteral("deletePackButton"));
    ASSERT_TRUE(waitUntil([&] { return alertButton(h, 1) != nullptr; }));
    h.click(alertButton(h, 1));
    // The wait asks for exactly one close, counted since the scene was loaded, so neither the
    // cancel nor the refusal may have added one.
    ASSERT_TRUE(waitUntil([&] { return h.root()->property("closes").toInt() == 1; }, 20'000));
    EXPECT_EQ(store().pack(pack), nullptr);
}
