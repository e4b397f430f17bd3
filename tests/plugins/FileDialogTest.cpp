// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

using namespace pm;
using namespace pm::platform;

// Drives the file picker and save panel channels through a real QFileDialog: a test starts a
// channel task, finds the dialog among the application's top-level widgets, checks how it was set
// up, accepts or rejects it in code and then awaits the answer. The order matters, because the
// task has to be started before openDialog() can find anything, and the dialog has to be closed
// before awaitTask() can get a result. Answers are nested: the outer optional says whether the
// task finished, the inner one whether something was chosen.
class FileDialogTest : public test::AppTest {
protected:
    /// The dialog a channel has opened, once it shows.
    static QFileDialog *openDialog()
    {
        // Stays null when no dialog shows up before the wait ends, so callers assert on it before
        // touching the dialog.
        QFileDialog *found = nullptr;
        test::waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                    found = d;
            }
            return found != nullptr;
        });
        return found;
    }
    QString makeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = homePath() + u'/' + name;
        // The file is flushed and closed when f leaves scope, so the bytes are on disk by the time
        // the caller uses the path.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
};

TEST_F(FileDialogTest, PickedFileComesBackWithItsBytes)
{
    const QString path = makeFile(QStringLiteral("avatar.png"), QByteArray("not really a png"));
    auto *picker = channel<FilePickerChannel>(names::kFilePicker);
    ASSERT_NE(picker, nullptr);
    auto task = picker->pickFiles({QString(), PickType::Image, {}, false, true, homePath()});
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(dialog->nameFilters().join(u' ').contains(QStringLiteral("*.png")));
    // Non-blocking: the dialog is up while the event loop runs and the task waits.
    EXPECT_FALSE(task.isReady());
    dialog->selectFile(path);
    // QFileDialog makes accept() protected, so the call goes through the public QDialog slot,
    // which still dispatches virtually to the file dialog's version.
    static_cast<QDialog *>(dialog)->accept();
    const auto result = test::awaitTask(std::move(task));
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    ASSERT_EQ((*result)->size(), 1);
    const PickedFile &file = (*result)->first();
    EXPECT_EQ(file.name, QStringLiteral("avatar.png"));
    // The content is 16 characters of plain text: the pick goes by the file's name, and its bytes
    // need not decode as an image.
    EXPECT_EQ(file.size, 16);
    ASSERT_TRUE(file.bytes.has_value());
    EXPECT_EQ(*file.bytes, QByteArray("not really a png"));
}

TEST_F(FileDialogTest, CancelledPickAnswersNothing)
{
    auto *picker = channel<FilePickerChannel>(names::kFilePicker);
    auto task = picker->pickFiles({QString(), PickType::Any, {}, true, false, homePath()});
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    dialog->reject();
    const auto result = test::awaitTask(std::move(task));
    ASSERT_TRUE(result.has_value());
    // The task did finish, but its inner optional is empty: cancelling is told apart from a list
    // without files.
    EXPECT_FALSE(result->has_value());
}

TEST_F(FileDialogTest, SavePanelSuggestsTheNameAndAnswersThePath)
{
    auto *selector = channel<FileSelectorChannel>(names::kFileSelector);
    ASSERT_NE(selector, nullptr);
    FileDialogOptions options;
    options.initialDirectory = homePath();
    options.suggestedName = QStringLiteral("pellmar_messages_1.json");
    options.filters = {{QStringLiteral("JSON"), {QStringLiteral("json")}}};
    auto task = selector->savePath(options);
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("JSON (*.json)")});
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    EXPECT_TRUE(dialog->selectedFiles().first().endsWith(QStringLiteral("pellmar_messages_1.json")));
    static_cast<QDialog *>(dialog)->accept();
    const auto result = test::awaitTask(std::move(task));
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    // The first dereference unwraps the finished task, the second the chosen path.
    EXPECT_EQ(**result, homePath() + QStringLiteral("/pellmar_messages_1.json"));
}
