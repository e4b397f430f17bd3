// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A lazily built message list on a screen's scroll controller, as the view's ListView behaves:
// drawn newest at the bottom, rows of one height, and only the rows in the viewport built.

#include "screens/chat/ChatDetailState.h"
#include "screens/chat/MessageScrollController.h"

#include <QObject>

#include <algorithm>

namespace pm::test {

// Stands in for the view by answering the controller's signals: a move request sets the offset
// directly, and a reveal request is turned into an offset from the row's number. Every offset
// change and every change of the loaded messages ends in rebuild(), which tells the controller
// which rows are now built and which are released. That report is what lets a jump find out that
// its target has come into view. The counters record what was asked for, so tests can tell the
// kinds of scroll apart. The state must outlive the list.
class FakeMessageList {
public:
    static constexpr double kRowHeight = 50;
    static constexpr double kViewport = 500;

    explicit FakeMessageList(ChatDetailState &state) : m_state(state), m_controller(controller(state))
    {
        // The controller is the context object, since this class is no QObject. The lambdas hold
        // this, so the destructor has to cut each connection itself, or a later signal would reach
        // a destroyed list.
        m_connections << QObject::connect(m_controller, &MessageScrollController::moveRequested, m_controller,
                                          [this](double offset, bool animate) {
                                              ++moves;
                                              animated += animate ? 1 : 0;
                                              setOffset(offset);
                                          })
                      << QObject::connect(m_controller, &MessageScrollController::revealRequested, m_controller,
                                          [this](qint64 mid, double, bool) {
                                              ++reveals;
                                              lastRevealed = mid;
                                              const int row = rowOf(mid);
                                              // A mid that is not loaded is counted but moves
                                              // nothing. Otherwise the row lands near the middle:
                                              // row 190 gives 190 * 50 - 250 = 9250.
                                              if (row >= 0)
                                                  setOffset(row * kRowHeight - kViewport / 2);
                                          })
                      << QObject::connect(m_controller, &MessageScrollController::rowRevealRequested, m_controller,
                                          [this](int row, double, bool) {
                                              ++rowReveals;
                                              setOffset(row * kRowHeight - kViewport / 2);
                                          })
                      << QObject::connect(&state, &ChatDetailState::messagesChanged, m_controller,
                                          [this] { layout(); });
        // The height and the first layout come before the position is announced, so the controller
        // has an extent and built rows by then.
        m_controller->setViewportHeight(kViewport);
        layout();
        m_controller->setHasPosition(true);
    }
    ~FakeMessageList()
    {
        for (const QMetaObject::Connection &c : std::as_const(m_connections))
            QObject::disconnect(c);
    }
    FakeMessageList(const FakeMessageList &) = delete;
    FakeMessageList &operator=(const FakeMessageList &) = delete;

    static MessageScrollController *controller(ChatDetailState &state)
    {
        return state.roomStateNotifier()->scrollController();
    }
    /// The row (0 the newest) of the loaded message with this mid; -1 when it is not loaded.
    [[nodiscard]] int rowOf(qint64 mid) const
    {
        const ChatMessageList list = m_state.roomMessages();
        // The messages are stored oldest first and the rows count from the newest: of 3 messages,
        // index 0 is row 2. A message without a mid matches nothing.
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list.at(i).mid() == mid)
                return int(list.size() - 1 - i);
        return -1;
    }
    [[nodiscard]] double offset() const { return m_controller->offset(); }
    void setOffset(double offset)
    {
        // The clamp needs an upper bound of at least 0, which layout() guarantees.
        m_controller->setOffset(std::clamp(offset, 0.0, m_controller->maxExtent()));
        rebuild();
    }
    /// Newly loaded rows change the extent; the rows built follow the offset.
    void layout()
    {
        const qsizetype count = m_state.roomMessages().size();
        // 200 messages give 200 * 50 - 500 = 9500; 10 or fewer fit the viewport and give 0.
        m_controller->setMaxExtent(std::max(0.0, double(count) * kRowHeight - kViewport));
        rebuild();
    }

    int moves = 0;
    int animated = 0;
    int reveals = 0;
    int rowReveals = 0;
    qint64 lastRevealed = -1;

private:
    void rebuild()
    {
        const ChatMessageList list = m_state.roomMessages();
        const double top = m_controller->offset();
        for (qsizetype i = 0; i < list.size(); ++i) {
            // A message the server has not numbered cannot be reported, but it still takes up its
            // row.
            const std::optional<qint64> mid = list.at(i).mid();
            if (!mid)
                continue;
            const double row = double(list.size() - 1 - i) * kRowHeight;
            // Rows partly in view count as built: at offset 60 these are rows 1 to 11.
            if (row + kRowHeight > top && row < top + kViewport)
                m_controller->rowBuilt(*mid);
            else
                m_controller->rowReleased(*mid);
        }
    }

    ChatDetailState &m_state;
    MessageScrollController *m_controller;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace pm::test
