// SPDX-License-Identifier: GPL-3.0-or-later
// The ticket form: type and priority, the attachments it uploads while the user writes, and what
// a submit sends and shows.
#include "QmlHarness.h"
#include "TicketScreensFixture.h"
#include "screens/tickets/TicketFormState.h"
#include "services/tickets/TicketApi.h"

#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

// Checks the form state from the first defaults to the submitted request, then runs the dialog
// once in a window. Every test starts signed in as an ordinary user with uploads replaced by a
// recorder, so files can be added at once and compared by name and order. Picked files upload
// before the submit, which then sends only the hashes of those uploads.
class TicketFormTest : public TicketScreenTest {
protected:
    void SetUp() override
    {
        TicketScreenTest::SetUp();
        signIn();
        standInUploads();
    }
    QStringList files(int n, qint64 size = 10)
    {
        // Names count up from f0.txt, which lets a test tell from a name which of the files was
        // uploaded.
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << makeFile(QStringLiteral("f%1.txt").arg(i), size);
        return out;
    }
};

TEST_F(TicketFormTest, AReportStartsHighAndTheTypeMovesThePriorityUntilTheUserPicksOne)
{
    TicketFormState form;
    form.setInitialType(QStringLiteral("report"));
    EXPECT_EQ(form.priority(), QStringLiteral("high"));
    EXPECT_EQ(form.sheetTitle(), QStringLiteral("Report"));
    form.changeType(QStringLiteral("consult"));
    EXPECT_EQ(form.priority(), QStringLiteral("normal"));
    EXPECT_EQ(form.sheetTitle(), QStringLiteral("Feedback"));
    // Picking a priority marks it as touched. The change to report would otherwise set it to high,
    // as at the start, but now low stays.
    form.pickPriority(QStringLiteral("low"));
    form.changeType(QStringLiteral("report"));
    EXPECT_EQ(form.priority(), QStringLiteral("low"));
    EXPECT_TRUE(form.priorityTouched());
}

TEST_F(TicketFormTest, TwelvePickedFilesUploadNineAndTheButtonGoesOff)
{
    TicketFormState form;
    // These are the files the picker hands back. The list is not used up, so the second pickNow is
    // offered all twelve again.
    selector->chosen = files(12);
    ASSERT_TRUE(awaitVoid(form.attachments()->pickNow(), 30'000));
    EXPECT_EQ(uploads.size(), 9);
    EXPECT_EQ(form.attachments()->count(), 9);
    EXPECT_EQ(form.attachmentCount(), QStringLiteral("9/9"));
    EXPECT_TRUE(form.attachments()->full());
    // Nine places take f0.txt to f8.txt, and f9.txt to f11.txt are dropped without an upload.
    EXPECT_EQ(uploads.last().fileName, QStringLiteral("f8.txt")) << "the first nine, in order";
    ASSERT_TRUE(awaitVoid(form.attachments()->pickNow(), 30'000));
    EXPECT_EQ(uploads.size(), 9);

    form.attachments()->remove(0); // nothing goes to the server
    // Removing one file frees its place at once: 9 - 1 gives 8/9, and the form is no longer full.
    EXPECT_EQ(form.attachmentCount(), QStringLiteral("8/9"));
    EXPECT_FALSE(form.attachments()->full());
}

TEST_F(TicketFormTest, AFileOverTheLimitIsSkippedBeforeItIsReadAndTheOthersStillGo)
{
    // 5,242,880 is 5 x 1024 x 1024, which the message shows as 5 MB. The middle file, with
    // 6,000,000 bytes, is over it.
    setUploadLimit(5'242'880);
    TicketFormState form;
    const QStringList picked{makeFile(QStringLiteral("a.txt"), 10), makeFile(QStringLiteral("big.bin"), 6'000'000),
                             makeFile(QStringLiteral("c.txt"), 10)};
    ASSERT_TRUE(awaitVoid(form.attachments()->addFiles(picked), 30'000));
    // An assertion, because the next lines index both entries.
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads.at(0).fileName, QStringLiteral("a.txt"));
    EXPECT_EQ(uploads.at(1).fileName, QStringLiteral("c.txt"));
    EXPECT_EQ(form.attachmentCount(), QStringLiteral("2/9"));
    EXPECT_EQ(snackbar(), QStringLiteral("File too large, max 5 MB"));
}

TEST_F(TicketFormTest, ASubmitNeedsDetailsOrAnAttachment)
{
    TicketFormState form;
    // A title alone is not enough, and details of blanks count as none, so the form refuses before
    // any request is made.
    ASSERT_TRUE(awaitVoid(form.submitNow(QStringLiteral("Only a title"), QStringLiteral("   ")), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Add a description or at least one attachment"));
    EXPECT_EQ(calls("/ticket/create"), 0);

    ASSERT_TRUE(awaitVoid(form.attachments()->addFiles({makeFile(QStringLiteral("shot.txt"), 5)}), 20'000));
    QSignalSpy submitted(&form, &TicketFormState::submitted);
    // The same blank details pass now that a file is attached. Title and details are trimmed, so
    // the body carries "T" and an empty content, plus the untouched defaults for type and
    // priority.
    ASSERT_TRUE(awaitVoid(form.submitNow(QStringLiteral("  T  "), QStringLiteral("  \n ")), 20'000));
    ASSERT_EQ(submitted.size(), 1);
    EXPECT_EQ(lastBody("/ticket/create"),
              (Json{{"type", "consult"},
                    {"title", "T"},
                    {"content", ""},
                    {"priority", "normal"},
                    {"attachments", {"hash-1"}}}));
    EXPECT_EQ(snackbar(), QStringLiteral("Ticket submitted"));
    // The signal's first argument is the new ticket's id, used here to look the ticket up on the
    // desk. A missing uid reads as 0 and fails the comparison.
    EXPECT_EQ(desk().tickets.at(submitted.at(0).at(0).toLongLong()).value("uid", qint64(0)), uid);
}

TEST_F(TicketFormTest, AReportOfAPostNamesItsTargetAndAServerRefusalKeepsTheForm)
{
    TicketFormState form;
    form.setInitialType(QStringLiteral("report"));
    // Set by name, as QML would do it. The name must match a declared property, since Qt would
    // otherwise just attach a dynamic one that the form never reads.
    form.setProperty("targetType", QStringLiteral("post"));
    form.setProperty("targetId", QStringLiteral("3:9"));
    EXPECT_EQ(form.targetDescription(), QStringLiteral("Target：Post #3:9"));
    desk().script["/ticket/create"].push_back(
        fake::SecretReply::json(Json{{"success", false}, {"error", "too_many_attachments"}}));
    QSignalSpy submitted(&form, &TicketFormState::submitted);
    ASSERT_TRUE(awaitVoid(form.submitNow(QStringLiteral("Report"), QStringLiteral("spam")), 20'000));
    // A refusal must not emit submitted, which would report success, and submitting must drop back
    // to false so that the user can try again.
    EXPECT_TRUE(submitted.isEmpty());
    EXPECT_FALSE(form.submitting());
    EXPECT_EQ(snackbar(), QStringLiteral("Too many attachments"));
    // The request is recorded even though it was refused, so its body can still be checked.
    EXPECT_EQ(lastBody("/ticket/create")["target_type"], "post");
    EXPECT_EQ(lastBody("/ticket/create")["target_id"], "3:9");
    EXPECT_EQ(lastBody("/ticket/create")["priority"], "high");

    // For this type the description has no wording of its own and falls back to the bare id.
    form.setProperty("targetType", QStringLiteral("thread"));
    EXPECT_EQ(form.targetDescription(), QStringLiteral("Target：3:9"));
}

TEST_F(TicketFormTest, TheSheetInAWindowClosesWithTheNewTicketsId)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
Item {
    id: root
    width: 480; height: 800
    property var result: "none"
    TicketDialog { id: dialog; initialType: "report"; onFinished: r => root.result = r }
    function openForm() { dialog.open() }
}
)")) << h.errors().toStdString();
    ASSERT_TRUE(h.waitFrames());
    QMetaObject::invokeMethod(h.root(), "openForm");
    QQuickItem *details = nullptr;
    // The lambda stores the item while polling, so details is set as soon as the field becomes
    // visible.
    ASSERT_TRUE(waitUntil([&] { return (details = h.findVisible(QStringLiteral("ticketFormDetails"))) != nullptr; }));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.find(QStringLiteral("ticketFormTitle"))->property("text"), QStringLiteral("Report"));
    details->setProperty("text", QStringLiteral("hello"));
    ASSERT_TRUE(h.waitFrames());
    // "hello" has five characters, so the counter reads 5 of 4000.
    EXPECT_EQ(h.find(QStringLiteral("ticketFormCounter"))->property("text"), QStringLiteral("5/4000"));
    // The click waits until the sheet has come to rest, so that the button is no longer moving
    // when it is hit.
    ASSERT_TRUE(h.waitSettled());
    h.click(QStringLiteral("ticketFormSubmit"));
    ASSERT_TRUE(waitUntil([&] { return calls("/ticket/create") == 1; }, 20'000));
    // The request reaches the server before the dialog has handled the answer, so the result needs
    // a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return h.root()->property("result").toString() != QLatin1String("none"); }, 20'000));
    // Text that is not a number converts to 0, so a value above 0 shows that a real id came back.
    EXPECT_GT(h.root()->property("result").toLongLong(), 0);
    EXPECT_EQ(lastBody("/ticket/create")["content"], "hello");
}

} // namespace
