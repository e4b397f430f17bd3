// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "views/stickers/StickerRowModels.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// "/stickers/mine": the packs the signed-in user made, and making a new one.
class MyStickerPacksState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::ListModelBase *packs READ packs CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit MyStickerPacksState(QObject *parent = nullptr);
    ~MyStickerPacksState() override;

    [[nodiscard]] ListModelBase *packs() { return &m_packs; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] QVariantMap texts() const;

    /// "<count> stickers  :<prefix>:".
    Q_INVOKABLE [[nodiscard]] QString subtitle(int count, const QString &prefix) const;
    /// The listed pack with its stickers, for the editor.
    Q_INVOKABLE [[nodiscard]] QVariantMap packRecord(int row) const;
    Q_INVOKABLE void load();
    /// The create dialog's texts, trimmed; a reply that is no success says so.
    Q_INVOKABLE void create(const QString &name, const QString &prefix, const QString &description);
    Q_INVOKABLE void dispose();

    QCoro::Task<void> loadNow();
    QCoro::Task<void> createNow(QString name, QString prefix, QString description);

signals:
    void stateChanged();
    void textsChanged();

private:
    StickerPackListModel m_packs;
    bool m_loading = true;
    bool m_failed = false;
    bool m_disposed = false;
};

} // namespace pm
