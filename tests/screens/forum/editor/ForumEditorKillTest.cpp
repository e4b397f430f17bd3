// SPDX-License-Identifier: GPL-3.0-or-later
// 200 SIGKILLs of a process typing into the post editor, at random points: every time, the
// preferences file parses and the draft the editor would offer is the text as it stood at most
// one 400 ms pause and one write earlier.
#include "AwaitTask.h"
#include "TestApp.h"
#include "core/Paths.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/JsonFilePreferences.h"
#include "screens/forum/editor/ForumPostEditorState.h"
#include "services/settings/DraftStore.h"
#include "services/settings/SettingsStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QThread>

#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pm::test {
namespace {

const QString kText = QStringLiteral("The quick brown fox jumps over the lazy dog, and then once more over the fence.");
const QString kForum = QStringLiteral("5");

class ForumEditorKillTest : public AppTest {
protected:
    bool registerPlugins() const override { return false; }
    void SetUp() override
    {
        AppTest::SetUp();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("PreferencesPlugin"))
            .registerChannel(std::make_unique<runner::JsonFilePreferences>(platform::names::kPreferences));
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        DraftStore::instance().attach(SessionContext{QStringLiteral("http://127.0.0.1:1"), 7, {}});
    }
    static platform::PreferencesChannel &prefs()
    {
        return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    }
};

/// The typist: one key after another into a fresh editor, now and then a pause long enough for
/// the autosave; each key's length of text goes to the pipe once it is typed. Never returns.
/// The clock is fake, so a pause takes no real time: each pause first waits for the write before it,
/// as the 400 ms a real pause lasts would; its own write may still be on its way when it is killed.
[[noreturn]] void type(FakeClock &clock, unsigned seed, int pipe)
{
    std::mt19937 random(seed);
    ForumPostEditorState editor;
    editor.setArgs({{QStringLiteral("forumId"), kForum}});
    auto &prefs = *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    for (int n = 1; n <= int(kText.size()); ++n) {
        editor.setContent(kText.left(n));
        const bool pause = random() % 5 == 0;
        if (pause)
            prefs.flush();
        clock.advance(pause ? ForumPostEditorState::kDraftDelayMs : random() % 300);
        const qint32 typed = n;
        if (::write(pipe, &typed, sizeof typed) != sizeof typed)
            ::_exit(3);
    }
    for (;;)
        ::pause();
}

TEST_F(ForumEditorKillTest, TheOfferedDraftIsAtMostOnePauseBehind)
{
    std::mt19937 random(20261228);
    for (int attempt = 0; attempt < 200; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(awaitVoid(DraftStore::instance().deleteDraft(DraftStore::kForumPostScope, kForum)));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const unsigned seed = unsigned(random());
        prefs().flush(); // the deletion lands before the child writes the same file
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            type(clock(), seed, fds[1]);
        }
        ::close(fds[1]);
        // A few keys, then a kill somewhere in what follows.
        const int keys = int(random() % 40);
        for (int k = 0; k < keys; ++k) {
            qint32 typed = 0;
            ASSERT_EQ(::read(fds[0], &typed, sizeof typed), ssize_t(sizeof typed));
        }
        QThread::usleep(random() % 2000);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(fds[0]);

        // The same steps in this process, to know where the pauses fell before the kill.
        QFile file(prefs().filePath());
        if (file.exists()) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            ASSERT_TRUE(QJsonDocument::fromJson(file.readAll()).isObject()) << "the preferences file does not parse";
        }
        prefs().reload();
        const std::optional<QJsonObject> draft =
            awaitTask(DraftStore::instance().loadDraft(DraftStore::kForumPostScope, kForum)).value_or(std::nullopt);
        const QString offered = draft ? draft->value(QStringLiteral("content")).toString() : QString();
        EXPECT_TRUE(kText.startsWith(offered)) << offered.toStdString();
        // Replay the typist's choices: the lengths at which its pauses fell.
        std::mt19937 replay(seed);
        QList<int> pauses; // all of them
        int floor = 0;     // the one before the last it had reported done: its write had landed
        int last = 0;
        for (int n = 1; n <= int(kText.size()); ++n) {
            if (replay() % 5 == 0) {
                pauses << n;
                if (n <= keys) {
                    floor = last;
                    last = n;
                }
            } else {
                (void)replay();
            }
        }
        // At most the pause under way and the write of the last one may be missing.
        EXPECT_GE(offered.size(), floor);
        EXPECT_TRUE(offered.isEmpty() || pauses.contains(int(offered.size()))) << offered.size();
    }
}

} // namespace
} // namespace pm::test
