// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "services/settings/DraftStore.h"

#include "shell/router/AppRouter.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace pm {

/// One forum draft as its tile shows it.
struct ForumDraftRow {
    SavedDraft draft;
    QString heading;
    QString body;        // the content under a title; empty otherwise
    QString updatedText; // "Updated MM/dd HH:mm"; empty without a time
    QString attachmentsText;
    bool operator==(const ForumDraftRow &) const = default;
    [[nodiscard]] static ForumDraftRow of(const SavedDraft &draft);
};

class ForumDraftModel : public RecordListModel<ForumDraftRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the drafts page")
public:
    enum Role { KindRole = Qt::UserRole + 1, KeyRole, HeadingRole, BodyRole, UpdatedRole, AttachmentsRole };
    explicit ForumDraftModel(QObject *parent = nullptr);
};

/// The forum drafts page: the account's forum drafts, newest first; a tap sends each kind to its
/// own screen, and a deletion asks first.
class ForumDraftsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *drafts READ model CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit ForumDraftsState(QObject *parent = nullptr);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] ListModelBase *model() { return &m_model; }
    [[nodiscard]] const QList<ForumDraftRow> &rows() const { return m_model.rows(); }
    [[nodiscard]] QVariantMap texts() const;

    Q_INVOKABLE void reload();
    /// Where a tap on a row goes: {location, extra}. A post draft opens its forum's editor, a
    /// comment draft its post (whose box and editor restore it), a create-forum draft the forum
    /// home's create dialog.
    [[nodiscard]] QVariantMap openTarget(int row) const;
    /// Opens the row's target with the router.
    Q_INVOKABLE void open(int row, pm::router::AppRouter *router) const;
    Q_INVOKABLE void confirmDelete(int row);

    QCoro::Task<void> load();
    QCoro::Task<void> deleteDraft(SavedDraft draft, bool confirmed);

signals:
    void changed();
    void textsChanged();

private:
    bool m_loading = true;
    bool m_failed = false;
    ForumDraftModel m_model;
};

} // namespace pm
