// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/markdown/RenderModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <QQuickTextDocument>

namespace pm {

/// What the body's blocks were built for: a change of any of these builds them again.
struct MarkdownRenderKey {
    QString text;
    bool selectable = false;
    bool spoilersRevealed = false;
    markdown::RenderStyle style;
    bool operator==(const MarkdownRenderKey &) const = default;
};

/// The render style of the theme in force.
[[nodiscard]] markdown::RenderStyle currentRenderStyle();

/// How a tapped link leaves the body: web and mail links through the link opener's own rules;
/// any other scheme only after the user saw the whole address and agreed.
enum class LinkRoute { open, askFirst, ignore };
[[nodiscard]] LinkRoute routeOfLink(const QString &target);

/// State of one MarkdownMessageBody: the cached blocks and the key they were built for, the one
/// spoiler flag of the body, and the taps on links, mentions and code.
class MarkdownBodyState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool selectable READ selectable WRITE setSelectable NOTIFY selectableChanged)
    Q_PROPERTY(bool spoilersRevealed READ spoilersRevealed NOTIFY spoilersRevealedChanged)
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY blocksChanged)
    Q_PROPERTY(int blockCount READ blockCount NOTIFY blocksChanged)
    Q_PROPERTY(int builds READ builds NOTIFY blocksChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString myName READ myName NOTIFY blocksChanged)

public:
    explicit MarkdownBodyState(QObject *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] bool selectable() const { return m_selectable; }
    void setSelectable(bool selectable);
    [[nodiscard]] bool spoilersRevealed() const { return m_spoilersRevealed; }
    [[nodiscard]] QVariantList blocks() const { return m_blocks; }
    [[nodiscard]] int blockCount() const { return int(m_blocks.size()); }
    /// One block's entry (empty past the end): a block view reads its own and not the whole list.
    Q_INVOKABLE [[nodiscard]] QVariantMap blockAt(int index) const
    {
        return index >= 0 && index < m_blocks.size() ? m_blocks.at(index).toMap() : QVariantMap();
    }
    /// How often the blocks were built (a rebuild for any other reason reuses them).
    [[nodiscard]] int builds() const { return m_builds; }
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QString myName() const;

    /// Every spoiler of the body flips together.
    Q_INVOKABLE void toggleSpoilers();
    Q_INVOKABLE void openLink(QObject *context, const QString &target);
    Q_INVOKABLE void openMention(QObject *context, const QString &username, QObject *router);
    /// The avatar of the cached profile whose user name matches (any letter case); empty without one.
    Q_INVOKABLE [[nodiscard]] QString avatarFor(const QString &username) const;
    Q_INVOKABLE void copyCode(QObject *context, const QString &code);
    /// Where each inline slot of a text item's document stands: [{slot, position}], in order.
    Q_INVOKABLE [[nodiscard]] QVariantList slotPositions(QQuickTextDocument *document) const;

    void classBegin() override {}
    void componentComplete() override;

    [[nodiscard]] const markdown::RenderModel &model() const { return m_model; }

signals:
    void textChanged();
    void selectableChanged();
    void spoilersRevealedChanged();
    void blocksChanged();
    void textsChanged();
    /// A mention's profile was found: its uid.
    void mentionOpened(const QString &uid);

private:
    void rebuild(bool force = false);
    QCoro::Task<void> lookUpMention(QPointer<QObject> context, QString username, QPointer<QObject> router);
    QCoro::Task<void> copy(QPointer<QObject> context, QString code);

    QString m_text;
    bool m_selectable = false;
    bool m_spoilersRevealed = false;
    bool m_complete = false;
    std::optional<MarkdownRenderKey> m_key;
    markdown::RenderModel m_model;
    QVariantList m_blocks;
    int m_builds = 0;
};

/// For QML: MarkdownStyle.monospaceFont(size), the font of all code.
class MarkdownStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE [[nodiscard]] QFont monospaceFont(int pixelSize = 14) const
    {
        return markdown::monospaceFont(pixelSize);
    }
};

} // namespace pm
