// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/ForumRecords.h"
#include "services/forums/ForumSigner.h"
#include "views/forum/ForumViewSupport.h"

#include "shell/router/AppRouter.h"
#include <QJsonObject>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace pm {

struct ForumHomePorts {
    std::function<QCoro::Task<QString>()> baseUrl;
    std::function<std::optional<ForumSigner>()> signer;
    std::function<QCoro::Task<QList<Forum>>(QString base)> forumList;
    std::function<QCoro::Task<QList<ForumMembership>>(qint64 uid, QString password)> memberships;
    std::function<QCoro::Task<bool>(qint64 uid, QString password, QString name, QString introduction,
                                    QString requestId)>
        createForum;
    std::function<QCoro::Task<std::optional<QJsonObject>>()> loadDraft;
    std::function<QCoro::Task<void>(QJsonObject draft)> saveDraft;
    std::function<QCoro::Task<void>()> deleteDraft;
    std::function<qint64()> nowUs;
    std::function<void(QString text)> snackbar;

    [[nodiscard]] static ForumHomePorts live();
};

/// The forums of the home's two tabs: joined (in the user's memberships) and explore (the rest),
/// both in the forum list's order.
struct ForumTabs {
    QList<Forum> joined;
    QList<Forum> explore;
};
[[nodiscard]] ForumTabs splitForumTabs(const QList<Forum> &forums, const QSet<QString> &joinedIds);

/// The state behind ForumScreen: the two tabs, the chip strip of the embedded layout, opening a forum,
/// the reload on every return to "/forum" and the Create Forum dialog with its kept draft.
class ForumHomeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY embeddedChanged)
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *joined READ joinedModel CONSTANT)
    Q_PROPERTY(pm::ListModelBase *explore READ exploreModel CONSTANT)
    Q_PROPERTY(pm::ListModelBase *chips READ chipModel CONSTANT)
    Q_PROPERTY(bool showChips READ showChips NOTIFY changed)
    Q_PROPERTY(bool createBusy READ createBusy NOTIFY createChanged)
    Q_PROPERTY(QString createNameError READ createNameError NOTIFY createChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit ForumHomeState(QObject *parent = nullptr);
    explicit ForumHomeState(ForumHomePorts ports, QObject *parent = nullptr);

    [[nodiscard]] bool embedded() const { return m_embedded; }
    void setEmbedded(bool on);
    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] bool signedIn() const { return m_ports.signer().has_value(); }
    [[nodiscard]] ForumListModel &joinedRows() { return m_joined; }
    [[nodiscard]] ForumListModel &exploreRows() { return m_explore; }
    [[nodiscard]] ForumListModel &chipRows() { return m_chips; }
    [[nodiscard]] ListModelBase *joinedModel() { return &m_joined; }
    [[nodiscard]] ListModelBase *exploreModel() { return &m_explore; }
    [[nodiscard]] ListModelBase *chipModel() { return &m_chips; }
    [[nodiscard]] bool showChips() const { return !m_loading && !m_failed && m_chips.rowCount() >= 3; }
    [[nodiscard]] bool createBusy() const { return m_createBusy; }
    [[nodiscard]] QString createNameError() const { return m_createNameError; }
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] int loads() const { return m_loads; }
    [[nodiscard]] QString requestId() const { return m_requestId; }

    Q_INVOKABLE void reload(bool showLoading = true);
    QCoro::Task<void> loadForums(bool showLoading = true);
    /// A tap on a forum (its JSON map, as the lists hand it).
    Q_INVOKABLE void openForum(const QVariantMap &forum);
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void openLogin();

    /// Opens the Create Forum dialog: its kept draft ("name", "introduction") is handed back
    /// through createDialogReady, with a request id made once for the dialog.
    Q_INVOKABLE void openCreateDialog();
    QCoro::Task<void> openCreateDialogNow();
    /// Every change of the dialog's fields is kept, untrimmed.
    Q_INVOKABLE void keepDraft(const QString &name, const QString &introduction);
    /// Publish: a blank name shows "Please enter a title" and sends nothing.
    Q_INVOKABLE void publish(const QString &name, const QString &introduction);
    QCoro::Task<void> publishNow(QString name, QString introduction);

signals:
    void embeddedChanged();
    void routerChanged();
    void changed();
    void createChanged();
    void textsChanged();
    void createDialogReady(const QString &name, const QString &introduction);
    /// The forum was requested: the dialog closes.
    void createFinished();

private:
    void onLocationChanged();

    ForumHomePorts m_ports;
    bool m_embedded = false;
    QPointer<router::AppRouter> m_router;
    std::optional<QString> m_lastLocation;
    QList<Forum> m_forums;
    QSet<QString> m_joinedIds;
    bool m_loading = true;
    bool m_failed = false;
    int m_loads = 0;
    bool m_createBusy = false;
    QString m_createNameError;
    QString m_requestId;
    ForumListModel m_joined;
    ForumListModel m_explore;
    ForumListModel m_chips;
};

} // namespace pm
