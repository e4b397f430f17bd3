// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// State of one MarkdownImage: the trust rules' answer for its address, the reader's "Load Image"
/// for this view only, and a hero tag no other view shares.
class MarkdownImageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool decided READ decided NOTIFY decisionChanged)
    Q_PROPERTY(bool blocked READ blocked NOTIFY decisionChanged)
    Q_PROPERTY(bool loadAnyway READ loadAnyway NOTIFY decisionChanged)
    Q_PROPERTY(bool showsImage READ showsImage NOTIFY decisionChanged)
    // What is loaded: the source, or a path on the server (no host) made the server's address.
    Q_PROPERTY(QString address READ address NOTIFY decisionChanged)
    Q_PROPERTY(QString host READ host NOTIFY sourceChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString heroTag READ heroTag NOTIFY sourceChanged)

public:
    explicit MarkdownImageState(QObject *parent = nullptr);

    [[nodiscard]] QString source() const { return m_source; }
    /// Another address asks the rules again and forgets an earlier "Load Image"; the same does nothing.
    void setSource(const QString &source);
    [[nodiscard]] bool decided() const { return m_decided; }
    [[nodiscard]] bool blocked() const { return m_blocked; }
    [[nodiscard]] bool loadAnyway() const { return m_loadAnyway; }
    [[nodiscard]] bool showsImage() const { return m_decided && (!m_blocked || m_loadAnyway); }
    [[nodiscard]] QString address() const { return m_address; }
    [[nodiscard]] QString host() const;
    /// A path without host on the server at base (a "//host" path is not one); empty otherwise.
    [[nodiscard]] static QString serverAddressOf(const QString &source, const QString &base);
    [[nodiscard]] QString heroTag() const { return m_heroTag; }

    [[nodiscard]] QVariantMap texts() const;
    Q_INVOKABLE void load();
    Q_INVOKABLE void showProtectionInfo(QObject *context);

signals:
    void sourceChanged();
    void decisionChanged();
    void textsChanged();

private:
    QCoro::Task<void> decide(QString source, int generation);

    QString m_source;
    QString m_address;
    QString m_heroTag;
    bool m_decided = false;
    bool m_blocked = false;
    bool m_loadAnyway = false;
    int m_generation = 0;
};

} // namespace pm
