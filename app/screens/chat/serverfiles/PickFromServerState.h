// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The pick-from-server sheet: the user's uploads, searched by name. The load starts when the
/// sheet opens and again on each retry; the search only filters what was loaded.
class PickFromServerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// "loading", "failed" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    /// The shown rows: "index", "name", "subtitle", "icon", "accent", "thumbnailUrl" and "thumbnailHash".
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit PickFromServerState(QObject *parent = nullptr);

    [[nodiscard]] const QString &status() const { return m_status; }
    [[nodiscard]] const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] const QList<QVariantMap> &files() const { return m_files; }

    /// Starts the load unless one ran already.
    Q_INVOKABLE void open();
    Q_INVOKABLE void retry();
    /// The record of a shown row, unchanged; empty for an index outside the rows.
    Q_INVOKABLE QVariantMap record(int index) const;

signals:
    void changed();
    void textsChanged();

private:
    QCoro::Task<void> load(int generation);
    void refilter();

    QString m_status = QStringLiteral("loading");
    QString m_query;
    QList<QVariantMap> m_files;
    QList<QVariantMap> m_shown;
    bool m_opened = false;
    int m_generation = 0;
};

} // namespace pm
