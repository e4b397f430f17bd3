// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "services/notifications/AppNotificationService.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::root {

/// The toast queue as rows: content id, texts, avatar, route, lifetime and the dismissed mark.
class InAppToastModel : public RecordListModel<InAppToast> {
public:
    enum Role {
        ContentIdRole = Qt::UserRole + 1,
        TitleRole,
        BodyRole,
        SubtitleRole,
        AvatarUrlRole,
        RouteRole,
        LifetimeRole,
        DismissedRole,
        PositionRole
    };
    /// keyed: rows are the same row by content id; else by position (the narrow stack's wrappers).
    explicit InAppToastModel(bool keyed, QObject *parent = nullptr);
};

/// What the toast layer draws: the service's queue, the layout it takes in a window of a given
/// width, and the gestures' effects.
class InAppToastStackState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::ListModelBase *toasts READ toasts CONSTANT)       // by content id (wide column)
    Q_PROPERTY(pm::ListModelBase *positions READ positions CONSTANT) // by place (narrow stack)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
    Q_PROPERTY(qreal narrowHeight READ narrowHeight NOTIFY changed)

public:
    static constexpr qreal kNarrowBaseHeight = 130;
    static constexpr qreal kNarrowStep = 20;

    explicit InAppToastStackState(QObject *parent = nullptr);

    [[nodiscard]] ListModelBase *toasts() { return &m_toasts; }
    [[nodiscard]] ListModelBase *positions() { return &m_positions; }
    [[nodiscard]] int count() const { return m_toasts.count(); }
    [[nodiscard]] qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    /// "forceWide", "forceNarrow", else the window against the wide threshold (400..1200).
    [[nodiscard]] bool wide() const;
    /// (n − 1) × 20 + 130 for n toasts, 0 for none.
    [[nodiscard]] static qreal narrowHeightFor(int n);
    [[nodiscard]] qreal narrowHeight() const { return narrowHeightFor(count()); }

    Q_INVOKABLE void dismiss(const QString &contentId);
    /// Dismiss, then open the toast's route in place of the current one.
    Q_INVOKABLE void tap(const QString &contentId);
    /// The exit animation has played.
    Q_INVOKABLE void remove(const QString &contentId);
    /// Whether a drag that ended at this velocity (logical px/s) flings the toast away: to the
    /// right in both layouts, upwards only in the narrow stack.
    [[nodiscard]] Q_INVOKABLE static bool flingDismisses(qreal velocityX, qreal velocityY, bool wide);

signals:
    void changed();
    void layoutChanged();

private:
    void reload();

    InAppToastModel m_toasts{true};
    InAppToastModel m_positions{false};
    qreal m_windowWidth = 0;
    bool m_reloading = false;
    bool m_reloadAgain = false;
};

} // namespace pm::root
