// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

class MessageListState;

/// The facts of one list row (`MessageListState::facts`) as properties that each tell their own
/// change. A recycled row takes another message's key: only what differs between the two
/// messages notifies, so a reuse re-evaluates those bindings alone, and no map is handed to the
/// script engine on the way.
class MessageRowFacts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::MessageListState *listState READ listState WRITE setListState NOTIFY listStateChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(bool showHeader READ showHeader NOTIFY showHeaderChanged)
    Q_PROPERTY(QString time READ time NOTIFY timeChanged)
    /// The read receipt's text; undefined without one.
    Q_PROPERTY(QVariant receipt READ receipt NOTIFY receiptChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
    /// A failed message that sending again can get through (not a text the server finds too long).
    Q_PROPERTY(bool canResend READ canResend NOTIFY canResendChanged)
    Q_PROPERTY(QString senderLabel READ senderLabel NOTIFY senderLabelChanged)
    Q_PROPERTY(QString compactLabel READ compactLabel NOTIFY compactLabelChanged)
    /// A colour; undefined for a key the list does not hold.
    Q_PROPERTY(QVariant nameColor READ nameColor NOTIFY nameColorChanged)
    Q_PROPERTY(QString bodyKind READ bodyKind NOTIFY bodyKindChanged)
    Q_PROPERTY(QString textKind READ textKind NOTIFY textKindChanged)
    Q_PROPERTY(bool mentionsMe READ mentionsMe NOTIFY mentionsMeChanged)
    Q_PROPERTY(bool isHttp READ isHttp NOTIFY isHttpChanged)
    Q_PROPERTY(bool hasBytes READ hasBytes NOTIFY hasBytesChanged)
    Q_PROPERTY(bool pinned READ pinned NOTIFY pinnedChanged)
    Q_PROPERTY(bool essence READ essence NOTIFY essenceChanged)
    /// {title, body, forward, mid, fileHash, fileName}; undefined without a quote.
    Q_PROPERTY(QVariant quote READ quote NOTIFY quoteChanged)
public:
    explicit MessageRowFacts(QObject *parent = nullptr);

    [[nodiscard]] MessageListState *listState() const { return m_listState; }
    void setListState(MessageListState *listState);
    [[nodiscard]] QString key() const { return m_key; }
    void setKey(const QString &key);

    [[nodiscard]] bool showHeader() const { return flag("showHeader"); }
    [[nodiscard]] QString time() const { return text("time"); }
    [[nodiscard]] QVariant receipt() const { return m_values.value(QStringLiteral("receipt")); }
    [[nodiscard]] QString failure() const { return text("failure"); }
    [[nodiscard]] bool canResend() const { return flag("canResend"); }
    [[nodiscard]] QString senderLabel() const { return text("senderLabel"); }
    [[nodiscard]] QString compactLabel() const { return text("compactLabel"); }
    [[nodiscard]] QVariant nameColor() const { return m_values.value(QStringLiteral("nameColor")); }
    [[nodiscard]] QString bodyKind() const { return text("bodyKind"); }
    [[nodiscard]] QString textKind() const { return text("textKind"); }
    [[nodiscard]] bool mentionsMe() const { return flag("mentionsMe"); }
    [[nodiscard]] bool isHttp() const { return flag("isHttp"); }
    [[nodiscard]] bool hasBytes() const { return flag("hasBytes"); }
    [[nodiscard]] bool pinned() const { return flag("pinned"); }
    [[nodiscard]] bool essence() const { return flag("essence"); }
    [[nodiscard]] QVariant quote() const { return m_values.value(QStringLiteral("quote")); }

    /// All of them as the list state hands them out; empty for a key the list does not hold.
    Q_INVOKABLE [[nodiscard]] QVariantMap values() const { return m_values; }

signals:
    void listStateChanged();
    void keyChanged();
    void showHeaderChanged();
    void timeChanged();
    void receiptChanged();
    void failureChanged();
    void canResendChanged();
    void senderLabelChanged();
    void compactLabelChanged();
    void nameColorChanged();
    void bodyKindChanged();
    void textKindChanged();
    void mentionsMeChanged();
    void isHttpChanged();
    void hasBytesChanged();
    void pinnedChanged();
    void essenceChanged();
    void quoteChanged();

private:
    void refresh();
    [[nodiscard]] bool flag(const char *name) const { return m_values.value(QLatin1String(name)).toBool(); }
    [[nodiscard]] QString text(const char *name) const { return m_values.value(QLatin1String(name)).toString(); }

    QPointer<MessageListState> m_listState;
    QMetaObject::Connection m_revision;
    QString m_key;
    QVariantMap m_values;
};

} // namespace pm
