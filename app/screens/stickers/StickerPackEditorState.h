// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ListMoveGuard.h"

#include "views/stickers/StickerRowModels.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// The page on which a pack's creator edits it: stickers added from image files (uploaded, then
/// made with the stored file's hash), deleted, reordered, and the whole pack deleted. Only the
/// add is "busy"; deletions and moves run meanwhile, each reload showing the server's pack.
class StickerPackEditorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The pack as the list had it: a map of the server's pack record with its stickers.
    Q_PROPERTY(QVariantMap pack READ pack WRITE setPack NOTIFY packChanged)
    Q_PROPERTY(QString packId READ packId NOTIFY packChanged)
    Q_PROPERTY(QString name READ name NOTIFY packChanged)
    Q_PROPERTY(QString description READ description NOTIFY packChanged)
    Q_PROPERTY(QString prefix READ prefix NOTIFY packChanged)
    Q_PROPERTY(QString iconHash READ iconHash NOTIFY packChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY packChanged)
    Q_PROPERTY(pm::ListModelBase *stickers READ stickers CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit StickerPackEditorState(QObject *parent = nullptr);
    ~StickerPackEditorState() override;

    [[nodiscard]] QVariantMap pack() const;
    void setPack(const QVariantMap &pack);
    void setPackRecord(const StickerPack &pack);
    [[nodiscard]] const StickerPack &packRecord() const { return m_pack; }
    [[nodiscard]] QString packId() const { return m_pack.id; }
    [[nodiscard]] QString name() const { return m_pack.name; }
    [[nodiscard]] QString description() const { return m_pack.description; }
    [[nodiscard]] QString prefix() const { return m_pack.prefix; }
    [[nodiscard]] QString iconHash() const { return m_pack.iconHash.value_or(QString()); }
    [[nodiscard]] QString countText() const;
    [[nodiscard]] ListModelBase *stickers() { return &m_stickers; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QVariantMap texts() const;

    Q_INVOKABLE [[nodiscard]] bool isValidSlug(const QString &slug) const;
    Q_INVOKABLE [[nodiscard]] bool isValidPrefix(const QString &prefix) const;
    /// The file dialog; a file within the server's size limit is read and `codeRequested` asks
    /// for its code.
    Q_INVOKABLE void addSticker();
    /// The add dialog's code for the picked file; empty (or none) drops the file.
    Q_INVOKABLE void submitCode(const QString &code);
    Q_INVOKABLE void cancelAdd();
    Q_INVOKABLE void deleteSticker(const QString &stickerId);
    Q_INVOKABLE void reorderStickers(int oldIndex, int newIndex);
    Q_INVOKABLE void reloadPack();
    /// Asks first; a deleted pack closes the page.
    Q_INVOKABLE void deletePack();
    Q_INVOKABLE void dispose();

    QCoro::Task<void> pickFile();
    QCoro::Task<void> addPicked(QString code);
    QCoro::Task<void> deleteStickerNow(QString stickerId);
    QCoro::Task<void> saveOrder(QStringList stickerIds);
    QCoro::Task<void> reloadNow();
    QCoro::Task<void> deletePackNow(bool confirm);

signals:
    void packChanged();
    void busyChanged();
    void textsChanged();
    /// The add dialog is to ask for the code of the picked file.
    void codeRequested(const QString &defaultCode);
    void closeRequested();

private:
    struct PickedSticker {
        QString fileName;
        QByteArray bytes;
    };
    void setBusy(bool busy);
    void showStickers();

    StickerPack m_pack;
    /// Pack records shown so far: a reload that applied moved it on.
    quint64 m_packsShown = 0;
    StickerCellModel m_stickers;
    std::optional<PickedSticker> m_picked;
    bool m_busy = false;
    bool m_disposed = false;
    ListMoveGuard m_moves;
};

} // namespace pm
