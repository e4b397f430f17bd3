// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtFileDialogs.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QtConcurrent>

#include <memory>

namespace pm::runner {

using namespace pm::platform;

namespace {

// Shows Qt file dialogs from coroutines that end with the chosen paths, or with nullopt when the
// user cancels. The picker and selector methods each configure a new QFileDialog and pass the raw
// pointer to FileDialogRunner::run(), which owns it from then on, opens it without blocking and
// waits for its finished signal. The picker then describes the files on a worker thread, while the
// selector returns bare paths. Dialogs are released through deleteLater(), so one is not destroyed
// while its own signal is still being delivered.
struct DeleteLater {
    void operator()(QObject *o) const { o->deleteLater(); }
};

// Builds Qt's filter syntax: "Images" with "png" and ".jpg" becomes "Images (*.png *.jpg)", and an
// empty list becomes "(*)", which matches every file.
QString filterText(const QString &label, const QStringList &extensions)
{
    if (extensions.isEmpty())
        return label + QStringLiteral(" (*)");
    QStringList globs;
    for (const QString &ext : extensions) {
        QString e = ext;
        // Extensions may come with or without the dot; one leading dot is dropped so that the glob
        // does not get two.
        if (e.startsWith(u'.'))
            e.remove(0, 1);
        globs << QStringLiteral("*.") + e;
    }
    return label + QStringLiteral(" (") + globs.join(u' ') + u')';
}

QStringList filtersOf(const QList<FileTypeFilter> &filters)
{
    QStringList out;
    for (const FileTypeFilter &f : filters)
        out << filterText(f.label.isEmpty() ? QStringLiteral("Files") : f.label, f.extensions);
    return out;
}

// Empty options leave the dialog's own defaults in place. The suggested name is not handled here,
// as only savePath() uses it.
void applyCommon(QFileDialog &dialog, const FileDialogOptions &options)
{
    if (!options.title.isEmpty())
        dialog.setWindowTitle(options.title);
    if (!options.initialDirectory.isEmpty())
        dialog.setDirectory(options.initialDirectory);
    if (!options.filters.isEmpty())
        dialog.setNameFilters(filtersOf(options.filters));
    if (!options.confirmLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, options.confirmLabel);
}

QList<PickedFile> describe(const QStringList &paths, bool withData)
{
    QList<PickedFile> out;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        PickedFile file{info.absoluteFilePath(), info.fileName(), info.size(), std::nullopt};
        if (withData) {
            QFile f(path);
            // A file that cannot be opened stays in the list without bytes, so the result still
            // has one entry per chosen path.
            if (f.open(QIODevice::ReadOnly)) {
                file.bytes = f.readAll();
                // The file may have changed since QFileInfo looked at it, so the size is made to
                // agree with the bytes actually read.
                file.size = file.bytes->size();
            }
        }
        out.append(std::move(file));
    }
    return out;
}

} // namespace

QCoro::Task<std::optional<QStringList>> FileDialogRunner::run(QFileDialog *raw)
{
    std::unique_ptr<QFileDialog, DeleteLater> dialog(raw);
    dialog->winId(); // creates the native window so it can sit over the main window
    if (m_parent && dialog->windowHandle())
        dialog->windowHandle()->setTransientParent(m_parent);
    QPointer<QFileDialog> guard(dialog.get());
    // Set up before open(), so the signal is already awaited when the dialog appears.
    auto finished = qCoro(dialog.get(), &QDialog::finished);
    dialog->open();
    // The coroutine is suspended here while the event loop keeps running, so the rest of the
    // interface stays alive behind the dialog.
    const int result = co_await std::move(finished);
    if (!guard || result != QDialog::Accepted)
        co_return std::nullopt;
    const QStringList paths = dialog->selectedFiles();
    // An empty selection counts as a cancel. Callers rely on this: a list that is returned has at
    // least one path, so constFirst() is valid.
    if (paths.isEmpty())
        co_return std::nullopt;
    co_return paths;
}

QtFilePicker::QtFilePicker(QString name, QWindow *parent) : FilePickerChannel(std::move(name)), m_runner(parent) {}

QStringList QtFilePicker::nameFilters(const FilePickOptions &options)
{
    static const QStringList images{QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                    QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp"),
                                    QStringLiteral("svg"), QStringLiteral("tif"),  QStringLiteral("tiff"),
                                    QStringLiteral("heic")};
    static const QStringList videos{QStringLiteral("mp4"),  QStringLiteral("mov"), QStringLiteral("mkv"),
                                    QStringLiteral("webm"), QStringLiteral("avi"), QStringLiteral("m4v")};
    static const QStringList audio{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
                                   QStringLiteral("wav"), QStringLiteral("ogg"), QStringLiteral("opus"),
                                   QStringLiteral("flac")};
    // Each type yields a single filter. Media joins both lists, 10 image and 6 video extensions,
    // into one of 16 globs; Custom without extensions becomes "Files (*)".
    switch (options.type) {
    case PickType::Any: return {filterText(QStringLiteral("All files"), {})};
    case PickType::Image: return {filterText(QStringLiteral("Images"), images)};
    case PickType::Video: return {filterText(QStringLiteral("Videos"), videos)};
    case PickType::Audio: return {filterText(QStringLiteral("Audio"), audio)};
    case PickType::Media: return {filterText(QStringLiteral("Images and videos"), images + videos)};
    case PickType::Custom: return {filterText(QStringLiteral("Files"), options.extensions)};
    }
    // Reached only with a value outside the cases above.
    return {};
}

QCoro::Task<std::optional<QList<PickedFile>>> QtFilePicker::pickFiles(FilePickOptions options)
{
    auto *dialog = new QFileDialog();
    dialog->setFileMode(options.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(nameFilters(options));
    if (!options.title.isEmpty())
        dialog->setWindowTitle(options.title);
    if (!options.initialDirectory.isEmpty())
        dialog->setDirectory(options.initialDirectory);
    // The dialog belongs to run() from this call on and must not be used or deleted here
    // afterwards.
    const auto paths = co_await m_runner.run(dialog);
    if (!paths)
        co_return std::nullopt;
    // Reading may take a while for large files: off the UI thread.
    const bool withData = options.withData;
    // The worker captures its own copies of the list and the flag, so it does not depend on this
    // coroutine's frame while it reads.
    const QStringList chosen = *paths;
    QFuture<QList<PickedFile>> reading = QtConcurrent::run([chosen, withData] { return describe(chosen, withData); });
    QList<PickedFile> files = co_await reading;
    co_return files;
}

QtFileSelector::QtFileSelector(QString name, QWindow *parent) : FileSelectorChannel(std::move(name)), m_runner(parent)
{}

QCoro::Task<std::optional<QString>> QtFileSelector::openFile(FileDialogOptions options)
{
    auto *dialog = new QFileDialog();
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    applyCommon(*dialog, options);
    const auto paths = co_await m_runner.run(dialog);
    if (!paths)
        co_return std::nullopt;
    co_return paths->constFirst();
}

QCoro::Task<std::optional<QStringList>> QtFileSelector::openFiles(FileDialogOptions options)
{
    auto *dialog = new QFileDialog();
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    applyCommon(*dialog, options);
    // Cancelling needs no branch here, since run() already answers with the optional list that
    // this method returns.
    auto paths = co_await m_runner.run(dialog);
    co_return paths;
}

QCoro::Task<std::optional<QString>> QtFileSelector::savePath(FileDialogOptions options)
{
    auto *dialog = new QFileDialog();
    // AnyFile accepts a name that does not exist yet. Only the path is returned; creating the file
    // is left to the caller.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    applyCommon(*dialog, options);
    // Comes after applyCommon(), so the initial directory is already set when the name is filled
    // in.
    if (!options.suggestedName.isEmpty())
        dialog->selectFile(options.suggestedName);
    const auto paths = co_await m_runner.run(dialog);
    if (!paths)
        co_return std::nullopt;
    co_return paths->constFirst();
}

QCoro::Task<std::optional<QString>> QtFileSelector::directoryPath(FileDialogOptions options)
{
    auto *dialog = new QFileDialog();
    dialog->setFileMode(QFileDialog::Directory);
    // Qt honours this option only in Directory mode, so it depends on the file mode set above.
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    applyCommon(*dialog, options);
    const auto paths = co_await m_runner.run(dialog);
    if (!paths)
        co_return std::nullopt;
    co_return paths->constFirst();
}

} // namespace pm::runner
