// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include <optional>

namespace pm::platform {

enum class PickType { Any, Image, Video, Audio, Media, Custom };

struct FilePickOptions {
    QString title;
    PickType type = PickType::Any;
    QStringList extensions; // without dots, for PickType::Custom
    bool multiple = false;
    bool withData = false; // read each picked file into memory (on a worker thread)
    QString initialDirectory;
};

struct PickedFile {
    QString path;
    QString name;
    qint64 size = 0;
    std::optional<QByteArray> bytes; // set with withData when the file could be read
};

/// Choose existing files to open.
class FilePickerChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    /// nullopt when the user cancelled.
    virtual QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(FilePickOptions options) = 0;
};

struct FileTypeFilter {
    QString label;
    QStringList extensions; // without dots; empty: any file
};

struct FileDialogOptions {
    QString title;
    QString initialDirectory;
    QString suggestedName; // save panels
    QList<FileTypeFilter> filters;
    QString confirmLabel;
};

/// Open and save panels that answer paths.
class FileSelectorChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    /// Each answers nullopt when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> openFile(FileDialogOptions options) = 0;
    virtual QCoro::Task<std::optional<QStringList>> openFiles(FileDialogOptions options) = 0;
    virtual QCoro::Task<std::optional<QString>> savePath(FileDialogOptions options) = 0;
    virtual QCoro::Task<std::optional<QString>> directoryPath(FileDialogOptions options) = 0;
};

/// One image the user picks through the "pellmar/file_picker" channel: its local path, or none
/// when the user cancelled or there is no picker (logged under `who`).
QCoro::Task<std::optional<QString>> pickImagePath(QString who);

} // namespace pm::platform
