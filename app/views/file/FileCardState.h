// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/FileAttachmentInfo.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pm {

struct FileDownloadResult;

/// What a file card reaches outside itself; the defaults are the live services.
struct FileCardPorts {
    std::function<QCoro::Task<QString>(QString hash)> fileUrl;
    std::function<QCoro::Task<std::optional<FileAttachmentInfo>>(QString hash)> fileInfo;
    std::function<QCoro::Task<std::optional<QString>>(QString url)> cachedFile;
    std::function<QCoro::Task<FileDownloadResult>(QString url, QString name)> download;
    /// Why the transfer task failed, as it recorded it; none without one.
    std::function<std::optional<QString>(QString taskId)> taskError;
    std::function<QCoro::Task<std::optional<QString>>(QString url, QString name)> saveToDownloads;
    std::function<void(QString url)> openPdf;
    /// True when the system opened the file.
    std::function<bool(QString path)> openFile;
    std::function<void(QString text)> notify;
    std::function<bool()> dataSaving;
    std::function<qint64()> previewMaxMiB;

    static FileCardPorts live();
};

/// The state of one FileMessageCard: the attachment completed from the server, whether the card
/// shows itself as a card, an image placeholder or its preview, and its download and save.
class FileCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap attachment READ attachment WRITE setAttachment NOTIFY changed)
    Q_PROPERTY(QString url READ givenUrl WRITE setUrl NOTIFY changed)
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY changed)
    Q_PROPERTY(bool inlinePreview READ inlinePreview WRITE setInlinePreview NOTIFY changed)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(QVariantMap info READ infoMap NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(bool previewable READ previewable NOTIFY changed)
    Q_PROPERTY(bool image READ image NOTIFY changed)
    /// "preview", "placeholder" or "card".
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QString resolvedUrl READ resolvedUrl NOTIFY changed)
    Q_PROPERTY(bool urlKnown READ urlKnown NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(bool hasLocalCopy READ hasLocalCopy NOTIFY changed)
    /// The file this client saved last (a download or the Downloads copy); "" before that.
    Q_PROPERTY(QString savedPath READ savedPath NOTIFY changed)
    /// Why the last download or save failed, shown with a Retry in place; "" after none.
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    /// Width over height when both are known, else 4:3.
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    explicit FileCardState(QObject *parent = nullptr);
    explicit FileCardState(FileCardPorts ports, QObject *parent = nullptr);
    ~FileCardState() override;

    [[nodiscard]] QVariantMap attachment() const;
    void setAttachment(const QVariantMap &map);
    [[nodiscard]] QString givenUrl() const { return m_givenUrl; }
    void setUrl(const QString &url);
    [[nodiscard]] QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray &bytes);
    [[nodiscard]] bool inlinePreview() const { return m_inlinePreview; }
    void setInlinePreview(bool on);
    [[nodiscard]] bool compact() const { return m_compact; }
    void setCompact(bool on);

    [[nodiscard]] const FileAttachmentInfo &info() const { return m_info; }
    [[nodiscard]] QVariantMap infoMap() const;
    [[nodiscard]] QString fileName() const { return m_info.fileName; }
    [[nodiscard]] QString sizeText() const;
    [[nodiscard]] bool previewable() const;
    [[nodiscard]] bool image() const;
    [[nodiscard]] QString mode() const;
    [[nodiscard]] QString resolvedUrl() const { return m_url.value_or(QString()); }
    [[nodiscard]] bool urlKnown() const { return m_url.has_value(); }
    [[nodiscard]] bool downloading() const { return m_downloading; }
    [[nodiscard]] bool hasLocalCopy() const { return m_hasLocalCopy; }
    [[nodiscard]] QString savedPath() const { return m_savedPath; }
    [[nodiscard]] QString failure() const { return m_failure; }
    [[nodiscard]] double aspectRatio() const;
    [[nodiscard]] QVariantMap texts() const;

    /// The Preview button and a tap on the placeholder: "inline" (the card turns into its
    /// preview), "sheet" (the view opens the preview sheet), "pdf" (handed to the link opener)
    /// or "" (nothing to preview).
    Q_INVOKABLE QString open();
    Q_INVOKABLE void download();
    Q_INVOKABLE void saveToDevice();
    /// Runs the failed download or save again (from the start: a download has no resume).
    Q_INVOKABLE void retry();
    /// Opens the copy this client saved through the system; nothing without one.
    Q_INVOKABLE void openSaved();

signals:
    void changed();
    void textsChanged();

private:
    void start();
    void queueStart();
    /// The card was given another file: everything it knew or did for the last one goes.
    void startOver();
    QCoro::Task<void> resolve();
    void startTransfer(bool toDownloads);
    QCoro::Task<void> runTransfer(bool toDownloads);

    FileCardPorts m_ports;
    FileAttachmentInfo m_given;
    FileAttachmentInfo m_info;
    bool m_started = false;
    QString m_givenUrl;
    QByteArray m_bytes;
    bool m_inlinePreview = true;
    bool m_compact = false;
    std::optional<QString> m_url;
    bool m_previewRequested = false;
    bool m_downloading = false;
    bool m_hasLocalCopy = false;
    QString m_savedPath;
    QString m_failure;
    bool m_lastWasSave = false;
    bool m_startQueued = false;
    /// Counts the files and lookups the card went through; a late answer for an earlier one is dropped.
    quint64 m_generation = 0;
};

} // namespace pm
