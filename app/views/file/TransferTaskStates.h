// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/FileTask.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

class Timer;

/// One task as the transfer views show it, worked out at one moment.
struct TransferTaskRow {
    QString id;
    QString fileName;
    QString statusKey;
    QString statusText;
    std::optional<double> progress;        // the task's own
    std::optional<double> displayProgress; // none while preparing
    QString percentText;
    QString detailPercent;
    QString amountText;
    QString speedText;
    bool isUpload = true;
    bool active = true;
    bool failed = false;
    bool hasError = false;

    [[nodiscard]] static TransferTaskRow of(const FileTask &task, qint64 nowUs);
};

class TransferTaskListModel : public RecordListModel<TransferTaskRow> {
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        FileNameRole,
        StatusKeyRole,
        StatusTextRole,
        ProgressRole,
        DisplayProgressRole,
        PercentTextRole,
        DetailPercentRole,
        AmountTextRole,
        SpeedTextRole,
        IsUploadRole,
        ActiveRole,
        FailedRole,
        HasErrorRole,
    };
    explicit TransferTaskListModel(QObject *parent = nullptr);
};

/// The task sheet: every task, newest first, its speeds kept current while it is open.
class TransferTasksState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::ListModelBase *tasks READ tasks CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool canClearFinished READ canClearFinished NOTIFY changed)
    Q_PROPERTY(bool canClearAll READ canClearAll NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    /// How often the speeds are worked out again while the sheet is open.
    static constexpr qint64 kRefreshMs = 1000;

    explicit TransferTasksState(QObject *parent = nullptr);
    ~TransferTasksState() override;

    [[nodiscard]] ListModelBase *tasks() { return &m_model; }
    [[nodiscard]] QString countText() const;
    [[nodiscard]] bool canClearFinished() const;
    [[nodiscard]] bool canClearAll() const;
    [[nodiscard]] QVariantMap texts() const;

    Q_INVOKABLE void clearFinished();
    Q_INVOKABLE void clearAll();
    /// Stops a running transfer; its task fails as cancelled.
    Q_INVOKABLE void cancel(const QString &taskId);

signals:
    void changed();
    void textsChanged();

private:
    void rebuild();

    TransferTaskListModel m_model;
    Timer *m_refresh = nullptr;
};

/// The floating card over every page: the earliest-created active task, the others counted; it
/// owns the prune timer and keeps one task sheet open at a time.
class TransferOverlayState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString taskId READ taskId NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY changed)
    Q_PROPERTY(QVariant progress READ progress NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(QString speedLine READ speedLine NOTIFY changed)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetOpenChanged)
public:
    static constexpr qint64 kPruneIntervalMs = 3000;

    explicit TransferOverlayState(QObject *parent = nullptr);
    ~TransferOverlayState() override;

    [[nodiscard]] bool shown() const { return m_row.has_value(); }
    [[nodiscard]] QString taskId() const { return m_row ? m_row->id : QString(); }
    [[nodiscard]] QString fileName() const { return m_row ? m_row->fileName : QString(); }
    [[nodiscard]] QString statusKey() const { return m_row ? m_row->statusKey : QString(); }
    [[nodiscard]] QVariant progress() const;
    [[nodiscard]] QString percentText() const;
    [[nodiscard]] QString speedLine() const;
    [[nodiscard]] int activeCount() const { return m_activeCount; }
    [[nodiscard]] bool sheetOpen() const { return m_sheetOpen; }

    /// True when the view should open the sheet now; false while one is open.
    Q_INVOKABLE bool openTaskSheet();
    /// The sheet closed (or could not open): the next tap opens it again.
    Q_INVOKABLE void sheetClosed();

signals:
    void changed();
    void sheetOpenChanged();

private:
    void rebuild();

    std::optional<TransferTaskRow> m_row;
    int m_activeCount = 0;
    bool m_sheetOpen = false;
    Timer *m_prune = nullptr;
};

/// The upload of one message: the newest task with its client id, so that a resend shows its
/// own progress at once. It announces a change only when that task itself changed.
class UploadTaskWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY messageIdChanged)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(QVariant progress READ progress NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    explicit UploadTaskWatch(QObject *parent = nullptr);

    [[nodiscard]] QString messageId() const { return m_messageId; }
    void setMessageId(const QString &id);
    [[nodiscard]] bool active() const;
    [[nodiscard]] bool checking() const;
    [[nodiscard]] QVariant progress() const;
    [[nodiscard]] QString text() const;
    [[nodiscard]] const std::optional<FileTask> &task() const { return m_task; }

signals:
    void messageIdChanged();
    void changed();

private:
    void follow(const QList<FileTask> &tasks);

    QString m_messageId;
    std::optional<FileTask> m_task;
};

/// The running uploads of one room, in list order, for the composer.
class RoomUploadsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString roomKey READ roomKey WRITE setRoomKey NOTIFY roomKeyChanged)
    Q_PROPERTY(pm::ListModelBase *uploads READ uploads CONSTANT)
public:
    explicit RoomUploadsState(QObject *parent = nullptr);

    [[nodiscard]] QString roomKey() const { return m_roomKey; }
    void setRoomKey(const QString &key);
    [[nodiscard]] ListModelBase *uploads() { return &m_model; }

signals:
    void roomKeyChanged();

private:
    void rebuild();

    QString m_roomKey;
    TransferTaskListModel m_model;
};

} // namespace pm
