// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// alice signed in on the fake server with her socket and chat store up, other accounts to meet,
// the fake server's groups at hand, a scripted image picker and a router for the pages' routes.

#include "LoginTestSupport.h"
#include "SocialFixture.h"
#include "endpoints/GroupEndpoints.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "screens/groups/GroupManagementState.h"
#include "shell/router/AppRouter.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <deque>

namespace pm::test {

/// The system's image picker, answering as the test says.
class ScriptedPicker : public platform::FilePickerChannel {
public:
    ScriptedPicker() : FilePickerChannel(platform::names::kFilePicker) {}
    std::optional<QString> chosen;
    int asked = 0;
    QCoro::Task<std::optional<QList<platform::PickedFile>>> pickFiles(platform::FilePickOptions) override
    {
        ++asked;
        if (!chosen)
            co_return std::nullopt;
        platform::PickedFile f;
        f.path = *chosen;
        f.name = QFileInfo(*chosen).fileName();
        f.size = QFileInfo(*chosen).size();
        co_return QList<platform::PickedFile>{f};
    }
};

class GroupsTest : public SocialTest {
protected:
    void SetUp() override
    {
        auto channel = std::make_unique<ScriptedPicker>();
        picker = channel.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("FilePickerPlugin"))
            .registerChannel(std::move(channel));
        SocialTest::SetUp();
        router = std::make_unique<router::AppRouter>(false, false, [] { return sessionEnvironment(); });
    }
    void TearDown() override
    {
        router.reset();
        SocialTest::TearDown();
    }

    /// A group owned by owner with the members and roles given; alice's room for it is listed.
    qint64 group(qint64 owner, const QString &name, const QList<QPair<qint64, QString>> &members = {},
                 const Json &settings = Json::object())
    {
        const qint64 gid = fake::addGroup(server(), owner, name, settings);
        for (const auto &[member, role] : members)
            fake::addGroupMember(server(), gid, member, role);
        return gid;
    }
    /// The management page's state with the alerts answered by `confirmAnswer` and every text
    /// prompt answered from `answers` (none: cancelled), loaded.
    std::unique_ptr<GroupManagementState> manage(qint64 gid)
    {
        GroupManagementPorts ports = GroupManagementPorts::live();
        ports.confirm = [this](AlertOptions o) -> QCoro::Task<bool> {
            asked.append(o.title);
            co_return confirmAnswer;
        };
        auto state = std::make_unique<GroupManagementState>(std::move(ports));
        answerPrompts(state.get());
        state->setRouter(router.get());
        state->setGroupName(QStringLiteral("Group"));
        state->setGid(gid);
        EXPECT_TRUE(waitUntil([&] { return !state->loading(); }, 20'000));
        return state;
    }
    /// Every text prompt of the page is recorded in `prompts` and answered from `answers` (none
    /// there, or a none: cancelled), from the event loop as the dialog would.
    template <typename State>
    void answerPrompts(State *state)
    {
        QObject::connect(state, &State::textRequested, state, [this, state](const QVariantMap &prompt) {
            prompts.append(prompt);
            std::optional<QString> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            QMetaObject::invokeMethod(
                state,
                [state, answer] {
                    if (answer)
                        state->answerText(*answer);
                    else
                        state->cancelText();
                },
                Qt::QueuedConnection);
        });
    }
    /// Waits until nothing of the page is on its way any more.
    static bool settle(GroupManagementState &state)
    {
        return waitUntil([&] { return !state.loading() && state.pendingKeys().isEmpty(); }, 20'000);
    }
    /// A picture file in the test's home.
    QString pictureFile(const QString &name, int side = 8)
    {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = QDir::homePath() + u'/' + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    QString textFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir::homePath() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QString roleText(const QAbstractItemModel &model, int row, const char *name)
    {
        return SocialTest::role(model, row, name);
    }
    bool hasRoom(const QString &key) const
    {
        for (const ChatRoomSummary &r : ChatDataService::instance().rooms())
            if (r.key == key)
                return true;
        return false;
    }

    ScriptedPicker *picker = nullptr;
    std::unique_ptr<router::AppRouter> router;
    bool confirmAnswer = true;
    QStringList asked;
    std::deque<std::optional<QString>> answers;
    QList<QVariantMap> prompts;
};

} // namespace pm::test
