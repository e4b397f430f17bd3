// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// alice's chat screen of group 5 on the fake server (bob owns the group, alice is a member), with
// the system clipboard and dialogs that answer as the test says.

#include "SendingFixture.h"
#include "endpoints/GroupEndpoints.h"
#include "services/realtime/MessageActionsApi.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pm::test {

/// Answers the screen's dialogs and records what they were asked.
struct ScriptedDialogs {
    bool confirm = true;
    int confirmations = 0;
    QList<QPair<int, QString>> mergeQuestions;
    QList<QPair<QString, QString>> originals; // sender, shown text

    ChatDetailDialogs dialogs()
    {
        ChatDetailDialogs d;
        d.confirmRecall = [this]() -> QCoro::Task<bool> {
            ++confirmations;
            co_return confirm;
        };
        d.confirmMergeForward = [this](int count, QString name) -> QCoro::Task<bool> {
            mergeQuestions.append({count, name});
            co_return confirm;
        };
        d.showOriginal = [this](QString sender, QString shown) -> QCoro::Task<void> {
            originals.append({sender, shown});
            co_return;
        };
        return d;
    }
};

class ActionsTest : public SendingTest {
protected:
    static constexpr qint64 kGid = 5;
    static inline const QString kGroup = QStringLiteral("G5");

    void SetUp() override
    {
        if (withClipboard())
            registerClipboard();
        SendingTest::SetUp();
        fake::setGroupRole(*fake.server, kGid, peer, QStringLiteral("owner"));
        fake::setGroupRole(*fake.server, kGid, uid(), QStringLiteral("member"));
        if (QGuiApplication::clipboard())
            QGuiApplication::clipboard()->clear();
    }
    [[nodiscard]] virtual bool withClipboard() const { return true; }

    /// A text of the sender's in the group at the server; its mid.
    qint64 groupMessage(qint64 sender, const QString &text)
    {
        const qint64 seq = history().addMessage(kGroup, sender, text);
        return history().message(kGroup, seq)->at("mid").get<qint64>();
    }
    /// The group's screen with its first page, its members and its pins in.
    ChatDetailState &openGroup()
    {
        ChatDetailState &state = openLoaded(kGroup);
        state.setDialogs(answers.dialogs());
        EXPECT_TRUE(waitUntil([&] { return !state.mentionCandidates().isEmpty(); }, 20'000));
        EXPECT_TRUE(waitUntil([&] { return calls(QStringLiteral("/group/pinned_messages")) >= 1; }, 20'000));
        EXPECT_TRUE(settled(state));
        return state;
    }
    std::optional<ChatMessage> cachedMid(qint64 mid, const QString &room = kGroup)
    {
        for (const ChatMessage &m : data().messagesFor(room))
            if (m.mid() == mid)
                return m;
        return std::nullopt;
    }
    qsizetype calls(const QString &path) { return fake.server->requestsTo(path).size(); }
    /// The screen's pinned and essence loads have ended.
    static bool settled(ChatDetailState &state)
    {
        processEvents();
        const bool quiet = waitUntil([&] { return !state.pinnedLoading() && !state.essenceLoading(); }, 20'000);
        processEvents();
        return quiet;
    }
    /// Runs an action to its end.
    template <typename T>
    static bool run(QCoro::Task<T> task)
    {
        if constexpr (std::is_void_v<T>)
            return awaitVoid(std::move(task), 20'000);
        else
            return awaitTask(std::move(task), 20'000).has_value();
    }
    static QString ownPassword() { return AuthState::instance().password().value_or(QString()); }
    static QString clipboardText()
    {
        return QGuiApplication::clipboard() ? QGuiApplication::clipboard()->text() : QString();
    }

    ScriptedDialogs answers;
};

} // namespace pm::test
