// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowChannels.h"

#include <QPointer>
#include <QQuickView>

namespace pm::runner {

/// Shows every top-level window (hidden ones too) and activates them in order, so the last ends up active.
void reopenAllWindows();

/// The window manager over the main QQuickView.
class QtWindowManager final : public platform::WindowManagerChannel {
    Q_OBJECT
public:
    QtWindowManager(QString name, QQuickView &window);

    QWindow *window() const override { return m_window; }
    QList<QWindow *> windows() const override;
    void show(bool activate) override;
    void hide() override;
    void focus() override;
    void close() override;
    void destroy() override;
    bool isVisible() const override;
    bool isFocused() const override;
    QRectF frame() const override;
    void setFrame(const QRectF &frame) override;
    void setSize(const QSizeF &size) override;
    void setPosition(const QPointF &position) override;
    void center() override;
    void setMinimumSize(const QSizeF &size) override;
    QSizeF minimumSize() const override;
    void maximize() override;
    void unmaximize() override;
    bool isMaximized() const override;
    void minimize() override;
    void restore() override;
    bool isMinimized() const override;
    void setFullScreen(bool on) override;
    bool isFullScreen() const override;
    void setOpacity(double opacity) override;
    double opacity() const override;
    void setBackgroundColor(const QColor &color) override;
    void setSkipTaskbar(bool skip) override;
    void setTitleBarHidden(bool hidden) override;
    void setTitle(const QString &title) override;
    void setPreventClose(bool on) override { m_preventClose = on; }
    bool isPreventClose() const override { return m_preventClose; }
    void startDragging() override;
    void reopen() override { reopenAllWindows(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWindow> m_window; // QWindow: the pointer may be read while the view is being destroyed
    bool m_preventClose = false;
    Qt::WindowStates m_lastState;
};

} // namespace pm::runner
