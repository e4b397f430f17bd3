// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TicketViewData.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pm {

class AttachmentUploader;

/// The files a ticket form or a reply bar uploads before it sends: picked in the system's open
/// dialog, checked against the server's limit by their size on disk before any byte is read,
/// uploaded one after another through the attachment pipeline, and kept until sent or removed.
class TicketAttachments : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the ticket form and the ticket detail")
    Q_PROPERTY(pm::ListModelBase *model READ model CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
    Q_PROPERTY(bool full READ full NOTIFY changed)
public:
    /// limit: how many may be held; 0 for no limit.
    explicit TicketAttachments(int limit, QObject *parent = nullptr);
    ~TicketAttachments() override;

    [[nodiscard]] ListModelBase *model() { return &m_model; }
    [[nodiscard]] const QList<FileAttachmentInfo> &files() const { return m_model.rows(); }
    [[nodiscard]] QStringList hashes() const;
    [[nodiscard]] int count() const { return int(m_model.rowCount()); }
    [[nodiscard]] bool uploading() const { return m_uploading; }
    [[nodiscard]] bool full() const { return m_limit > 0 && count() >= m_limit; }

    Q_INVOKABLE void pick();
    Q_INVOKABLE void remove(int row);
    void clear();

    /// Opens the dialog and uploads what was chosen; signed out, nothing happens.
    QCoro::Task<void> pickNow();
    /// Uploads files on disk in order, taking files only while there is room.
    QCoro::Task<void> addFiles(QStringList paths);

signals:
    void changed();

private:
    int m_limit = 0;
    bool m_uploading = false;
    PendingAttachmentModel m_model;
    AttachmentUploader *m_uploader;
};

} // namespace pm
