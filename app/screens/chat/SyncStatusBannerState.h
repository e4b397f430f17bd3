// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pm {

class MessageSyncService;

/// What the sync banner of one room shows: while the room's history syncs, its progress; for
/// 1.5 s after, the result; nothing otherwise. Follows every change of the sync service and of
/// the window's language.
class SyncStatusBannerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString room READ room WRITE setRoom NOTIFY roomChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    explicit SyncStatusBannerState(QObject *parent = nullptr);

    [[nodiscard]] const QString &room() const { return m_room; }
    void setRoom(const QString &room);
    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] const QString &text() const { return m_text; }

    /// The banner text of a room: none while it neither syncs nor has just finished, or before
    /// the window has a language.
    [[nodiscard]] static QString bannerText(const MessageSyncService &sync, const QString &room);

signals:
    void roomChanged();
    void changed();

private:
    void refresh();

    QString m_room;
    bool m_shown = false;
    QString m_text;
};

} // namespace pm
