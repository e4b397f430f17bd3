// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// One piece of an inline text: a word of a plain run (with the spaces after it, so lines can
/// break between words) or a sticker code.
struct InlineToken {
    bool sticker = false;
    QString text; // the word, or the code as typed
    QString key;  // stickers: prefix + "+" + slug
    QString id;   // what keeps the token's item when the text is worked out again

    bool operator==(const InlineToken &) const = default;
};

class InlineTokenModel : public RecordListModel<InlineToken> {
public:
    enum Role { StickerRole = Qt::UserRole + 1, TextRole, KeyRole };
    explicit InlineTokenModel(QObject *parent = nullptr);
};

/// A text split into its words and sticker codes (at most 32 codes looked up, the rest as typed).
class StickerInlineTextState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(pm::ListModelBase *tokens READ tokens CONSTANT)
    Q_PROPERTY(int stickerCount READ stickerCount NOTIFY textChanged)

public:
    explicit StickerInlineTextState(QObject *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] ListModelBase *tokens() { return &m_tokens; }
    [[nodiscard]] int stickerCount() const { return m_stickers; }

    [[nodiscard]] static QList<InlineToken> tokensOf(const QString &text);

signals:
    void textChanged();

private:
    QString m_text;
    InlineTokenModel m_tokens;
    int m_stickers = 0;
};

/// Lays its children out left to right in lines no wider than its width (one line when no width
/// is set), each centred on the middle of its line.
class StickerInlineFlow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit StickerInlineFlow(QQuickItem *parent = nullptr);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    void watch(QQuickItem *child);
};

} // namespace pm
