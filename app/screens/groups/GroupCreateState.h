// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

namespace group_create {
/// Whether a trimmed name fits the server's limits, counted in UTF-16 code units.
[[nodiscard]] bool nameFits(const QString &name, qint64 minLength, qint64 maxLength);
} // namespace group_create

/// The form that creates a group: name, introduction, join hint and the two join rules.
/// finished(true) after the server made the group; the page closes then.
class GroupCreateState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString introduction MEMBER m_introduction NOTIFY changed)
    Q_PROPERTY(QString enterHint MEMBER m_enterHint NOTIFY changed)
    Q_PROPERTY(bool allowDirectJoin MEMBER m_allowDirectJoin NOTIFY changed)
    Q_PROPERTY(bool requireReview MEMBER m_requireReview NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit GroupCreateState(QObject *parent = nullptr);

    void setName(const QString &name) { m_name = name; }
    void setIntroduction(const QString &text) { m_introduction = text; }
    void setEnterHint(const QString &text) { m_enterHint = text; }
    void setAllowDirectJoin(bool on) { m_allowDirectJoin = on; }
    void setRequireReview(bool on) { m_requireReview = on; }
    [[nodiscard]] bool allowDirectJoin() const { return m_allowDirectJoin; }
    [[nodiscard]] bool requireReview() const { return m_requireReview; }
    [[nodiscard]] bool submitting() const { return m_submitting; }
    [[nodiscard]] QVariantMap texts() const;

    Q_INVOKABLE void create();
    QCoro::Task<void> runCreate();

signals:
    void changed();
    void textsChanged();
    void finished(bool created);

private:
    QString m_name;
    QString m_introduction;
    QString m_enterHint;
    bool m_allowDirectJoin = false;
    bool m_requireReview = true;
    bool m_submitting = false;
};

} // namespace pm
