// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The message composer in a real offscreen window, driven by real key events; what it hands the
// chat screen is recorded.

#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "screens/chat/composer/MentionAutocomplete.h"
#include "screens/chat/composer/MessageComposerState.h"
#include "services/settings/SettingsStore.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>

#include <memory>

namespace pm::test {

// Loads a MessageComposer at the bottom of a 640 by 800 item and gives tests helpers that send key
// events to it. load() builds the window, finds the composer's state object and puts in callbacks
// that write to the fixture's lists and counter. A test then acts through type(), key() or
// repeat() and reads sent, pastes, typing or cancelledReplies. Settings are loaded before the test
// body runs, and load() has to come before any helper that uses the harness.
inline const QByteArray kComposerQml = R"(
import QtQuick
import Pellmar.screens.chat
Item {
    width: 640
    height: 800
    MessageComposer {
        objectName: "composerView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
)";

class ComposerTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
    }

    /// Loads the composer with the recording callbacks in place.
    MessageComposerState &load()
    {
        // Each call builds a new window and drops the one before it, so a state reference or item
        // kept from an earlier load() must not be used again. The recorded lists keep their
        // entries.
        harness = std::make_unique<QmlHarness>(QmlHarness::Animations::Off);
        EXPECT_TRUE(harness->loadText(kComposerQml)) << harness->errors().toStdString();
        QQuickItem *view = harness->find(QStringLiteral("composerView"));
        auto *state = view ? view->property("composerState").value<MessageComposerState *>() : nullptr;
        EXPECT_NE(state, nullptr);
        ComposerCallbacks callbacks;
        callbacks.send = [this, state] {
            sent << state->text();
            state->setText(QString()); // the screen clears its text once it sent it
        };
        callbacks.paste = [this](int start, int end) { pastes << qMakePair(start, end); };
        callbacks.cancelReply = [this] { ++cancelledReplies; };
        callbacks.sendVoice = [this](QString path, qint64 durationMs) -> QCoro::Task<void> {
            // With no onVoice set the task ends at once, so the composer sees a send that
            // finished.
            if (onVoice)
                co_await onVoice(std::move(path), durationMs);
        };
        callbacks.sendTyping = [this](const QString &room, bool started) {
            typing << (room + (started ? QStringLiteral(":start") : QStringLiteral(":stop")));
        };
        state->setCallbacks(std::move(callbacks));
        state->setRoomKey(QStringLiteral("U2"));
        return *state;
    }
    QQuickItem *area() const { return harness->find(QStringLiteral("composerTextArea")); }
    QString fieldText() const { return area()->property("text").toString(); }
    void type(const QString &text) { harness->typeText(area(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { harness->keyClick(k, mods); }
    /// A key press the keyboard repeats while it is held.
    void repeat(Qt::Key k, int times)
    {
        for (int i = 0; i < times; ++i) {
            // The last argument marks the press as an auto-repeat, which sets a held key apart
            // from a new press.
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QStringLiteral("\r"), true);
            QGuiApplication::sendEvent(&harness->view(), &press);
        }
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, QStringLiteral("\r"));
        QGuiApplication::sendEvent(&harness->view(), &release);
    }
    static void setSetting(const QString &key, const QVariant &value)
    {
        // A failed write is reported here, but ASSERT leaves just this function, so the test goes
        // on.
        ASSERT_TRUE(awaitTask(SettingsStore::instance().setVariant(key, value)).value_or(false));
    }

    std::unique_ptr<QmlHarness> harness;
    QStringList sent;
    QList<QPair<int, int>> pastes;
    QStringList typing;
    int cancelledReplies = 0;
    /// The voice recorder's hand-over of a finished recording.
    std::function<QCoro::Task<void>(QString, qint64)> onVoice;
};

} // namespace pm::test
