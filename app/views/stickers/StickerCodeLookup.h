// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// What one inline sticker code resolves to: from the shared lookup cache at once, else asked of
/// the server once, when the preview is first shown. An unknown code or a failed look-up leaves
/// it unresolved (the code then reads as typed); a later code does not start another look-up.
class StickerCodeLookup : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY resultChanged)
    Q_PROPERTY(bool resolved READ resolved NOTIFY resultChanged)
    Q_PROPERTY(QString fileHash READ fileHash NOTIFY resultChanged)
    Q_PROPERTY(QString fileType READ fileType NOTIFY resultChanged)

public:
    explicit StickerCodeLookup(QObject *parent = nullptr);

    [[nodiscard]] QString code() const { return m_code; }
    void setCode(const QString &code);
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool resolved() const { return m_resolved; }
    [[nodiscard]] QString fileHash() const { return m_fileHash; }
    [[nodiscard]] QString fileType() const { return m_fileType; }

    void classBegin() override {}
    void componentComplete() override;

    /// The server and account answers are kept for: the session's, else the selected server;
    /// none until that server's base URL is known.
    [[nodiscard]] static std::optional<QString> currentScope();

signals:
    void codeChanged();
    void resultChanged();

private:
    void lookup();
    void finish(bool resolved, const QString &fileHash, const QString &fileType);

    QString m_code;
    bool m_started = false;
    bool m_loading = true;
    bool m_resolved = false;
    QString m_fileHash;
    QString m_fileType;
};

} // namespace pm
