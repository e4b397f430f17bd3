// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TicketListState.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The filter sheet of the staff queue: a working copy of the filter that its chips change, and
/// the creator field resolved to a uid (a number is one, a name is looked up) by Apply.
class TicketFilterSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap initialFilter WRITE setInitialFilter READ filterVariant NOTIFY changed)
    Q_PROPERTY(bool staff MEMBER m_staff NOTIFY changed)
    Q_PROPERTY(QString type READ type NOTIFY changed)
    Q_PROPERTY(QString priority READ priority NOTIFY changed)
    Q_PROPERTY(QString creatorText READ creatorText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr qint64 kNoSuchUserMs = 4'000;

    explicit TicketFilterSheetState(QObject *parent = nullptr);

    void setInitialFilter(const QVariantMap &filter);
    [[nodiscard]] QVariantMap filterVariant() const { return m_working.toVariant(); }
    [[nodiscard]] const TicketFilter &working() const { return m_working; }
    [[nodiscard]] QString type() const { return m_working.type ? wireText(*m_working.type) : QString(); }
    [[nodiscard]] QString priority() const { return m_working.priority ? wireText(*m_working.priority) : QString(); }
    [[nodiscard]] QString creatorText() const { return m_creatorText; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QVariantMap texts() const;

    /// Selecting a chip sets the part, selecting the selected one clears it.
    Q_INVOKABLE void toggleType(const QString &wire);
    Q_INVOKABLE void togglePriority(const QString &wire);
    /// An empty working filter; the creator field keeps its text.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void apply(const QString &creatorText);
    /// The sheet went: a lookup under way changes nothing.
    Q_INVOKABLE void dismiss() { m_closed = true; }

    QCoro::Task<void> applyNow(QString creatorText);

signals:
    void changed();
    void textsChanged();
    /// Apply resolved the filter: the sheet closes with it.
    void applied(const QVariantMap &filter);

private:
    TicketFilter m_working;
    QString m_creatorText;
    bool m_staff = false;
    bool m_busy = false;
    bool m_closed = false;
};

} // namespace pm
