// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The logos of the identity providers we know, keyed by a normalised provider id.
namespace provider_icon {

/// Trimmed, lower-cased, and only a–z and 0–9 kept: "GitHub" and "git-hub" are both "github".
[[nodiscard]] QString normalizeId(const QString &providerId);
[[nodiscard]] bool hasIcon(const QString &providerId);
/// The logo's resource path, empty when the provider has none.
[[nodiscard]] QString assetPath(const QString &providerId);
/// Google's and Microsoft's logos are drawn in their own colours; every other one in the tint.
[[nodiscard]] bool keepsOwnColours(const QString &providerId);
/// The logo at `pixels`, fitted and centred, tinted with `tint` unless it keeps its colours.
/// Null when the provider has no logo or the asset does not render.
[[nodiscard]] QImage render(const QString &assetPath, bool ownColours, const QColor &tint, QSize pixels);

} // namespace provider_icon

/// Draws a provider's logo; `failed` turns true when there is no logo or it did not render, so the
/// view shows the generic sign-in icon instead.
class ProviderIconImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString providerId READ providerId WRITE setProviderId NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
public:
    explicit ProviderIconImage(QQuickItem *parent = nullptr);

    [[nodiscard]] QString providerId() const { return m_providerId; }
    void setProviderId(const QString &id);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] bool failed() const;

    Q_INVOKABLE static bool hasIcon(const QString &providerId) { return provider_icon::hasIcon(providerId); }

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QString m_providerId;
    QColor m_color = Qt::black;
    QImage m_image;
    QSize m_renderedFor;
    bool m_renderFailed = false;
};

} // namespace pm
