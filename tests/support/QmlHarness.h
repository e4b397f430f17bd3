// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QQuickItem>
#include <QQuickView>
#include <QVariantMap>

#include <memory>

namespace pm::test {

/// Loads a QML view in a real (offscreen) window and drives it the way a user would:
/// find items by objectName, click, type, and grab the window to a PNG.
class QmlHarness {
public:
    /// Off: every view animation is switched off (AppTheme.animationsEnabled) while the harness
    /// lives, so a view reaches its final state at once; for tests that look at a settled view.
    enum class Animations { On, Off };
    explicit QmlHarness(Animations animations = Animations::On);
    ~QmlHarness();

    /// QML text, e.g. "import Pellmar\nPlaceholderPage {}"; false (with the errors logged) when it fails.
    bool loadText(const QByteArray &qml, const QVariantMap &initialProperties = {});
    bool loadUrl(const QUrl &url, const QVariantMap &initialProperties = {});

    [[nodiscard]] QQuickView &view() { return *m_view; }
    [[nodiscard]] QQuickItem *root() const;
    /// First item with that objectName, searching the visual tree too (Repeater and Loader items).
    [[nodiscard]] QQuickItem *find(const QString &objectName) const;
    [[nodiscard]] QList<QQuickItem *> findAll(const QString &objectName) const;
    /// First visible item with that objectName.
    [[nodiscard]] QQuickItem *findVisible(const QString &objectName) const;
    [[nodiscard]] QString errors() const { return m_errors; }

    /// Waits until the item is visible and its window exposed; false on time-out.
    bool waitVisible(QQuickItem *item, int deadlineMs = 3000);
    void click(QQuickItem *item);
    void click(const QString &objectName) { click(find(objectName)); }
    /// Focuses the item (a text field) and types the text into it.
    void typeText(QQuickItem *item, const QString &text);
    void keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// Renders n more frames and waits until they are out: whatever the view deferred (callLater,
    /// polish, a frame check) has run. False on time-out.
    bool waitFrames(int n = 2, int deadlineMs = 5000);
    /// Waits until the window shows a settled picture: two renders in a row come out the same
    /// (animations ended, images and loaders in; a running busy indicator does not count). False on time-out.
    bool waitSettled(int deadlineMs = 5000);
    /// Renders and saves the window; returns the image size, empty on failure.
    QSize grab(const QString &pngPath);

private:
    QImage grabStill();

    std::unique_ptr<QQuickView> m_view;
    QString m_errors;
    bool m_animationsOff = false;
};

} // namespace pm::test
