// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pm {

namespace progressive {
inline constexpr int kChunkMinChars = 900;
inline constexpr int kChunkMinLines = 24;
inline constexpr int kLongListLines = 10;
inline constexpr int kPreviewChars = 700;
inline constexpr int kStep = 3;
inline constexpr double kLoadAheadPx = 320;

/// Cuts markdown into chunks after at least 900 characters or 24 lines, at a blank line or inside a
/// long list, never inside a fenced code block. Blank chunks are dropped.
[[nodiscard]] QStringList chunk(const QString &text);
/// Whole chunks, each followed by a line feed, until at least `chars` are collected; trailing space removed.
[[nodiscard]] QString preview(const QStringList &chunks, int chars = kPreviewChars);
/// Chunks shown before any scrolling.
[[nodiscard]] int initialCount(int total);
} // namespace progressive

/// State of one ProgressiveTextView: the chunks of its text and how many are shown (two at first,
/// and again after the text changed). The view reports its scroll geometry; this decides when three more chunks join.
class ProgressiveTextState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY chunksChanged)
    Q_PROPERTY(QStringList chunks READ chunks NOTIFY chunksChanged)
    Q_PROPERTY(QStringList shownChunks READ shownChunks NOTIFY renderedChanged)
    Q_PROPERTY(int rendered READ rendered NOTIFY renderedChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY renderedChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY chunksChanged)
public:
    using QObject::QObject;

    [[nodiscard]] QString text() const { return m_text; }
    /// A different text is cut again and shows two chunks; the same text changes nothing.
    void setText(const QString &text);
    [[nodiscard]] QStringList chunks() const { return m_chunks; }
    [[nodiscard]] QStringList shownChunks() const { return m_chunks.mid(0, m_rendered); }
    [[nodiscard]] int rendered() const { return m_rendered; }
    [[nodiscard]] bool hasMore() const { return m_rendered < m_chunks.size(); }
    [[nodiscard]] QString previewText() const { return progressive::preview(m_chunks); }

    /// The user scrolled: three more when within 320 px of the end.
    Q_INVOKABLE void onScrolled(double contentY, double contentHeight, double viewHeight);
    /// After a frame: three more unless the content already scrolls and the end is more than 320 px away.
    Q_INVOKABLE void afterFrame(double contentY, double contentHeight, double viewHeight);

signals:
    void chunksChanged();
    void renderedChanged();

private:
    void showMore();
    QString m_text;
    bool m_textSet = false;
    QStringList m_chunks;
    int m_rendered = 0;
};

} // namespace pm
