// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DependencyRecords.h"

#include "core/RecordListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm {

class DependencyListModel : public RecordListModel<about::DependencyRecord> {
public:
    enum Role { NameRole = Qt::UserRole + 1, DescriptionRole, VersionRole, SpdxRole };
    explicit DependencyListModel(QObject *parent = nullptr);
};

/// State of the open-source licences page: the search text and the packages that match it.
class LicensesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *records READ records CONSTANT)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)

public:
    explicit LicensesState(QObject *parent = nullptr);
    /// Over another list than the build's (tests).
    explicit LicensesState(QList<about::DependencyRecord> all, QObject *parent = nullptr);

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QString query() const { return m_query; }
    /// Every change of the search field; the clear button sets "".
    void setQuery(const QString &query);
    [[nodiscard]] ListModelBase *records() const { return m_model.get(); }
    [[nodiscard]] int shownCount() const { return m_model->rowCount(); }
    [[nodiscard]] QString countLine() const;

    /// The details sheet's data of a shown row: name, version, description, spdx, homepage,
    /// repository, licenseText (absent members are absent).
    Q_INVOKABLE [[nodiscard]] QVariantMap details(int row) const;
    Q_INVOKABLE void openLink(QObject *context, const QString &address);
    Q_INVOKABLE void copyLicense(int row);

signals:
    void textsChanged();
    void changed();

private:
    QList<about::DependencyRecord> m_all;
    QString m_query;
    std::unique_ptr<DependencyListModel> m_model;
};

} // namespace pm
