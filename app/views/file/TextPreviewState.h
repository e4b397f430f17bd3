// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pm {

/// The start of a text file as the preview shows it: at most kTextPreviewBytes, cut before a
/// character that would be split, decoded as UTF-8 with malformed sequences replaced.
struct TextPreviewContent {
    QString text;
    bool truncated = false;
};
inline constexpr qsizetype kTextPreviewBytes = 512 * 1024;
[[nodiscard]] TextPreviewContent textPreviewOf(const QByteArray &bytes);

/// The text of one TextFilePreview, loaded from the bytes given, the cached copy or the server;
/// the decoding runs on a worker, so a large file never holds up the window.
class TextPreviewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY sourceChanged)
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY sourceChanged)
    Q_PROPERTY(QString cachedFile READ cachedFile WRITE setCachedFile NOTIFY sourceChanged)
    /// "loading", "ready" or "failed".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    /// Only the start of the file is shown.
    Q_PROPERTY(bool truncated READ truncated NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    using Fetch = std::function<QCoro::Task<QByteArray>(QString url)>;

    explicit TextPreviewState(QObject *parent = nullptr);
    /// fetch throws for a reply outside 2xx (tests hand their own).
    explicit TextPreviewState(Fetch fetch, QObject *parent = nullptr);

    [[nodiscard]] QString url() const { return m_url; }
    void setUrl(const QString &url);
    [[nodiscard]] QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray &bytes);
    [[nodiscard]] QString cachedFile() const { return m_cachedFile; }
    void setCachedFile(const QString &path);
    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] bool truncated() const { return m_truncated; }
    [[nodiscard]] QVariantMap texts() const;

    Q_INVOKABLE void retry();

signals:
    void sourceChanged();
    void changed();
    void textsChanged();

private:
    void restart();
    QCoro::Task<void> load(int generation);

    Fetch m_fetch;
    QString m_url;
    QByteArray m_bytes;
    QString m_cachedFile;
    QString m_status = QStringLiteral("loading");
    QString m_text;
    bool m_truncated = false;
    bool m_queued = false;
    int m_generation = 0;
};

} // namespace pm
