// SPDX-License-Identifier: GPL-3.0-or-later
// The user's own upload progress as "uploading" packets to the open room: at most once a second,
// only on a 1 % step, and the end of an upload at once.
#include "screens/chat/UploadProgressReporter.h"
#include "TestApp.h"

// Gives an UploadProgressReporter a list of file tasks at chosen times and records what its
// callback sends. upload() builds the tasks, and the fixture's callback turns each packet into a
// short text in sent, which is compared after each report. The reporter remembers its last value,
// its last time and the uploads that have ended, so the steps of a case build on each other and
// reset() has to come between cases.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;

namespace {

const QString kRoom = QStringLiteral("U9");

// With the default total of 1000 one byte is 0.1 %, so 105 transferred bytes are 10.5 %.
FileTask upload(const char *id, qint64 transferred, qint64 total = 1000,
                FileTaskStatus status = FileTaskStatus::transferring, const QString &room = kRoom)
{
    FileTask t;
    t.id = QString::fromLatin1(id);
    t.type = FileTaskType::upload;
    t.status = status;
    t.fileName = QStringLiteral("photo.png");
    t.totalBytes = total;
    t.transferredBytes = transferred;
    t.roomKey = room;
    return t;
}

class UploadProgressReporterTest : public test::AppTest {
protected:
    bool registerPlugins() const override { return false; }

    /// What went out, as "start 0.1" or "stop 1" (room and scope checked on the way).
    QStringList sent;
    // Declared after sent, which the callback writes to, so the list exists for as long as the
    // reporter does.
    UploadProgressReporter reporter{
        [this](const QString &room, bool started, const QString &scope, std::optional<double> progress) {
            EXPECT_EQ(room, kRoom);
            EXPECT_EQ(scope, QStringLiteral("uploading"));
            // The number is printed in its shortest form, so 0.1 gives "start 0.1" and a full 1.0
            // gives "stop 1". A packet without progress would show as -1.
            sent << QStringLiteral("%1 %2").arg(started ? "start" : "stop").arg(progress.value_or(-1));
        }};
};

TEST_F(UploadProgressReporterTest, ProgressGoesOutAtMostOnceASecondAndOnAOnePercentStep)
{
    // Each step: milliseconds since the previous one, the list after the change, what goes out.
    struct Step {
        qint64 afterMs;
        QList<FileTask> tasks;
        QStringList sent;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    // Half done and in the open room, so its type is the only thing that keeps it from being
    // reported.
    const FileTask download = [] {
        FileTask t = upload("d", 500);
        t.type = FileTaskType::download;
        return t;
    }();
    // The limit is judged once per pass and the last value is shared by the room's uploads. With
    // 0.6 sent last, a pass with 0.31 and 0.62 sends both, since each is at least 1 % away. The
    // time limit is met at exactly one second: 500 and 499 ms send nothing, 1 ms more does. An end
    // ignores both limits and is remembered per upload, until that upload is seen running again.
    const std::vector<Case> cases = {
        {"10 % to 10.5 % is no step, to 11 % is",
         {{0, {upload("a", 100)}, {"start 0.1"}},
          {1500, {upload("a", 105)}, {}},
          {1500, {upload("a", 110)}, {"start 0.11"}}}},
        {"within a second nothing goes out, at one second it does",
         {{0, {upload("a", 100)}, {"start 0.1"}},
          {500, {upload("a", 500)}, {}},
          {499, {upload("a", 600)}, {}},
          {1, {upload("a", 700)}, {"start 0.7"}}}},
        {"an unknown size, a download and another room's upload report nothing",
         {{0,
           {upload("a", 0, 0), upload("b", 5, -1), download, upload("c", 10, 100, FileTaskStatus::transferring, "U8")},
           {}}}},
        {"two uploads into the room report in one pass against one value",
         {{0, {upload("a", 300), upload("b", 305)}, {"start 0.3"}},
          {1000, {upload("a", 300), upload("b", 600)}, {"start 0.6"}},
          {1000, {upload("a", 310), upload("b", 620)}, {"start 0.31", "start 0.62"}}}},
        {"the end goes out at once, also on a step below 1 %, and once",
         {{0, {upload("a", 995)}, {"start 0.995"}},
          {100, {upload("a", 1000)}, {"stop 1"}},
          {100, {upload("a", 1000, 1000, FileTaskStatus::completed)}, {}},
          {5000, {upload("a", 1000, 1000, FileTaskStatus::completed)}, {}}}},
        {"a finished upload left in the list does not flap a running one",
         {{0, {upload("a", 1000, 1000, FileTaskStatus::completed), upload("b", 200)}, {"stop 1", "start 0.2"}},
          {100, {upload("a", 1000, 1000, FileTaskStatus::completed), upload("b", 300)}, {}},
          {1000, {upload("a", 1000, 1000, FileTaskStatus::completed), upload("b", 400)}, {"start 0.4"}}}},
        {"a failed upload ends once, where it got to",
         {{0, {upload("a", 400)}, {"start 0.4"}},
          {10, {upload("a", 400, 1000, FileTaskStatus::failed)}, {"stop 0.4"}},
          {2000, {upload("a", 400, 1000, FileTaskStatus::failed)}, {}}}},
        {"more bytes than the size count as the end", {{0, {upload("a", 1500)}, {"stop 1"}}}},
        {"an upload taken up again ends again",
         {{0, {upload("a", 500, 1000, FileTaskStatus::failed)}, {"stop 0.5"}},
          {1000, {upload("a", 600)}, {"start 0.6"}},
          {10, {upload("a", 1000, 1000, FileTaskStatus::completed)}, {"stop 1"}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the id "a", so an end reported in one case would otherwise silence the
        // same end in the next.
        reporter.reset();
        int index = 0;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(index++);
            // Time passes first and the list is cleared after it, so sent holds only what this
            // report produced.
            advance(step.afterMs);
            sent.clear();
            reporter.report(step.tasks, kRoom, nowUs());
            EXPECT_EQ(sent, step.sent);
        }
        advance(10'000);
    }
}

TEST_F(UploadProgressReporterTest, ResetForgetsTheLimitAndTheLastValue)
{
    reporter.report({upload("a", 100)}, kRoom, nowUs());
    EXPECT_EQ(reporter.progressFor(kRoom), 0.1);
    advance(100);
    reporter.reset();
    EXPECT_EQ(reporter.lastReportedAtUs(), std::nullopt);
    EXPECT_EQ(reporter.progressFor(kRoom), std::nullopt);
    sent.clear();
    // Without the reset this would be held back twice over: only 100 ms have passed, and 0.102 is
    // just 0.2 % above 0.1.
    reporter.report({upload("a", 102)}, kRoom, nowUs());
    EXPECT_EQ(sent, QStringList{"start 0.102"});
    EXPECT_EQ(reporter.lastReportedAtUs(), nowUs());
}

} // namespace
