// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/admin/common/AdminSession.h"
#include "services/admin/AdminAccountsApi.h"

#include <QAbstractListModel>
#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pm {

using ServerFileList = std::shared_ptr<const std::vector<api::ServerFileEntry>>;

/// The positions of the entries whose "uid" is `uid`, in list order.
[[nodiscard]] std::vector<qsizetype> filesOfOwner(const std::vector<api::ServerFileEntry> &files, qint64 uid);

/// The shown entries of the server's file list, handed to the view a chunk at a time
/// (fetchMore), since a server may hold a great many files.
class ServerFileModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HashRole = Qt::UserRole + 1, NameRole, SubtitleRole, CanDeleteRole, DeletingRole };
    static constexpr int kChunk = 200;

    explicit ServerFileModel(std::function<QString(const api::ServerFileEntry &)> subtitle, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    void show(ServerFileList files, std::vector<qsizetype> shown);
    /// Marks the entry at position `entry` of the list as being deleted (or not).
    void setDeleting(qsizetype entry, bool on);
    [[nodiscard]] const api::ServerFileEntry *entryAt(int row) const;
    [[nodiscard]] qsizetype entryIndex(int row) const { return m_shown.at(size_t(row)); }
    [[nodiscard]] int shownCount() const { return int(m_shown.size()); }

private:
    std::function<QString(const api::ServerFileEntry &)> m_subtitle;
    ServerFileList m_files;
    std::vector<qsizetype> m_shown;
    int m_loaded = 0;
    bool m_pending = false;
    quint64 m_generation = 0;
    QSet<qsizetype> m_deleting;
};

/// What the file page reaches outside itself; the defaults are the live services.
struct ServerFilesPorts {
    std::function<bool()> isStaff;
    std::function<std::optional<std::pair<qint64, QString>>()> signer;
    admin::Confirm confirm;
    std::function<void(QString)> notify;
    static ServerFilesPorts live();
};

/// Every file stored on the server: the owner filter, the summary, the preview and force delete.
class ServerFilesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool staff READ staff NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// "" or "loadFailed".
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QAbstractListModel *files READ files CONSTANT)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    /// The UID field; clearing it while a filter stands drops the filter and loads the full list.
    Q_PROPERTY(QString uidText READ uidText WRITE setUidText NOTIFY uidTextChanged)
    /// Why the UID field's text was not applied; "" when it was.
    Q_PROPERTY(QString filterError READ filterError NOTIFY changed)

public:
    explicit ServerFilesState(QObject *parent = nullptr);
    explicit ServerFilesState(ServerFilesPorts ports, QObject *parent = nullptr);
    ~ServerFilesState() override;

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool staff() const { return m_ports.isStaff(); }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] QAbstractListModel *files() { return &m_model; }
    [[nodiscard]] const ServerFileModel &model() const { return m_model; }
    [[nodiscard]] int shownCount() const { return m_model.shownCount(); }
    [[nodiscard]] QString summary() const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] QString uidText() const { return m_uidText; }
    void setUidText(const QString &text);
    [[nodiscard]] QString filterError() const { return m_filterError; }
    [[nodiscard]] std::optional<qint64> filterUid() const { return m_filterUid; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void applyUidFilter();
    /// The preview of a row: {title, attachment}.
    Q_INVOKABLE QVariantMap preview(int row) const;
    Q_INVOKABLE void forceDelete(int row);
    Q_INVOKABLE void close();

    QCoro::Task<void> loadNow();
    QCoro::Task<void> forceDeleteNow(int row);

signals:
    void changed();
    void textsChanged();
    void uidTextChanged();

private:
    [[nodiscard]] QString text(const char *key) const;
    [[nodiscard]] QString subtitle(const api::ServerFileEntry &e) const;
    void showAll();
    void showEntries(std::vector<qsizetype> shown);

    ServerFilesPorts m_ports;
    ServerFileModel m_model;
    ServerFileList m_all = std::make_shared<const std::vector<api::ServerFileEntry>>();
    api::ServerFileSummary m_summary;
    std::optional<qint64> m_filterUid;
    QString m_uidText;
    QString m_filterError;
    bool m_loading = true;
    QString m_error;
    bool m_closed = false;
};

} // namespace pm
