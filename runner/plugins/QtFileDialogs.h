// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileDialogChannels.h"

#include <QPointer>
#include <QWindow>

class QFileDialog;

namespace pm::runner {

/// Shows a QFileDialog without blocking (open() plus its finished signal), over the given window.
class FileDialogRunner {
public:
    explicit FileDialogRunner(QWindow *parent) : m_parent(parent) {}
    /// The chosen paths; nullopt when the dialog was cancelled or closed.
    QCoro::Task<std::optional<QStringList>> run(QFileDialog *dialog);

private:
    QPointer<QWindow> m_parent;
};

/// Pick files to open, optionally read into memory on a worker thread.
class QtFilePicker final : public platform::FilePickerChannel {
    Q_OBJECT
public:
    QtFilePicker(QString name, QWindow *parent);
    QCoro::Task<std::optional<QList<platform::PickedFile>>> pickFiles(platform::FilePickOptions options) override;

    /// Name filters for a pick type, e.g. "Images (*.png *.jpg ...)".
    static QStringList nameFilters(const platform::FilePickOptions &options);

private:
    FileDialogRunner m_runner;
};

/// Open and save panels that answer paths.
class QtFileSelector final : public platform::FileSelectorChannel {
    Q_OBJECT
public:
    QtFileSelector(QString name, QWindow *parent);
    QCoro::Task<std::optional<QString>> openFile(platform::FileDialogOptions options) override;
    QCoro::Task<std::optional<QStringList>> openFiles(platform::FileDialogOptions options) override;
    QCoro::Task<std::optional<QString>> savePath(platform::FileDialogOptions options) override;
    QCoro::Task<std::optional<QString>> directoryPath(platform::FileDialogOptions options) override;

private:
    FileDialogRunner m_runner;
};

} // namespace pm::runner
