// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sticker screens and views against the fake server's sticker family, signed in through a
// real password sign-in, with the system's file picker answering as the test says.

#include "../../services/stickers/StickerFixtures.h"
#include "../auth/LoginTestSupport.h"
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "core/Log.h"
#include "endpoints/StickerEndpoints.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/session/PasswordLogin.h"
#include "services/stickers/StickerCollections.h"
#include "shell/alerts/SnackbarService.h"

#include <QFile>
#include <QTest>

namespace pm::test {

/// The system's file picker: answers the files the test chose (none: a cancel) and keeps what
/// it was asked.
class ScriptedFilePicker final : public platform::FilePickerChannel {
public:
    ScriptedFilePicker() : FilePickerChannel(platform::names::kFilePicker) {}
    std::optional<QList<platform::PickedFile>> answer;
    QList<platform::FilePickOptions> asked;
    QCoro::Task<std::optional<QList<platform::PickedFile>>> pickFiles(platform::FilePickOptions options) override
    {
        asked.append(options);
        const std::optional<QList<platform::PickedFile>> chosen = answer;
        co_return chosen;
    }
};

class StickerScreenTest : public LoginTest {
protected:
    void SetUp() override
    {
        auto channel = std::make_unique<ScriptedFilePicker>();
        picker = channel.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("FilePickerPlugin"))
            .registerChannel(std::move(channel));
        LoginTest::SetUp();
    }

    void signIn(const QString &name = QStringLiteral("alice"), const QString &password = QStringLiteral("pw-alice"))
    {
        const auto outcome = awaitTask(passwordLogin(selectedBaseUrl(), name, password), 15'000);
        ASSERT_TRUE(outcome.has_value() && !*outcome);
    }
    fake::StickerStore &store() { return fake::StickerStore::of(*server); }

    /// A pack with one PNG sticker file per slug, made by creator (0: nobody here).
    QString addPack(const QString &name, const QString &prefix, const QStringList &slugs, qint64 creator = 0,
                    std::optional<QString> iconHash = std::nullopt)
    {
        Json pack{{"name", name.toStdString()}, {"prefix", prefix.toStdString()}, {"creator_uid", creator}};
        if (iconHash)
            pack["icon_hash"] = iconHash->toStdString();
        const QString id = store().addPack(std::move(pack));
        for (const QString &slug : slugs) {
            const QString hash = prefix + u'-' + slug;
            store().addSticker(
                id, Json{{"slug", slug.toStdString()}, {"file_hash", hash.toStdString()}, {"file_type", "png"}});
            store().putFile(hash, pngSticker(32, 32));
        }
        return id;
    }
    QString addOwnedPack(const QString &name, const QString &prefix, const QStringList &slugs, qint64 order)
    {
        const QString id = addPack(name, prefix, slugs);
        store().own(uid, id, order);
        return id;
    }
    /// The owned packs as the app-wide list has them once fetched again.
    void reloadOwnedPacks()
    {
        auto &mine = MyStickerPacksNotifier::instance();
        mine.reload();
        ASSERT_TRUE(waitUntil([&] { return mine.status() == MyStickerPacksNotifier::Status::ready; }, 20'000));
    }
    QString makeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = homePath() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    void chooseFile(const QString &path)
    {
        platform::PickedFile file;
        file.path = path;
        file.name = QFileInfo(path).fileName();
        file.size = QFileInfo(path).size();
        picker->answer = QList<platform::PickedFile>{file};
    }
    static bool logged(LogLevel level, const QString &text)
    {
        const auto entries = Logger::instance().recent();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const LogEntry &e) { return e.level == level && e.message.contains(text); });
    }
    /// A marker in place of the last message, so the next one is told apart from it.
    static void clearSnackbar() { SnackbarService::instance().show(QStringLiteral("-")); }
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    static QString textOf(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

    /// A mouse drag of item's middle by dy, in steps, as a user drags a handle.
    static void drag(QmlHarness &h, QQuickItem *item, qreal dy)
    {
        QQuickWindow *window = item->window();
        const QPoint from = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(window, from);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(window, from + QPoint(0, int(dy * i / steps)));
            h.waitFrames(1);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(0, int(dy)));
        h.waitFrames(1);
    }

    ScriptedFilePicker *picker = nullptr;
};

} // namespace pm::test
