// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <functional>

class QWindow;

namespace pm::platform {

/// The main window as the app sees it; geometry in logical pixels of the window frame.
class WindowManagerChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;

    [[nodiscard]] virtual QWindow *window() const = 0;
    /// Every top-level window of the program, in the platform's order.
    [[nodiscard]] virtual QList<QWindow *> windows() const = 0;

    virtual void show(bool activate = true) = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual void close() = 0;   // a close request: goes through preventClose
    virtual void destroy() = 0; // ends the program
    [[nodiscard]] virtual bool isVisible() const = 0;
    [[nodiscard]] virtual bool isFocused() const = 0;

    [[nodiscard]] virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF &frame) = 0;
    virtual void setSize(const QSizeF &size) = 0;
    virtual void setPosition(const QPointF &position) = 0;
    virtual void center() = 0;
    virtual void setMinimumSize(const QSizeF &size) = 0;
    [[nodiscard]] virtual QSizeF minimumSize() const = 0;

    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    [[nodiscard]] virtual bool isMaximized() const = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    [[nodiscard]] virtual bool isMinimized() const = 0;
    virtual void setFullScreen(bool on) = 0;
    [[nodiscard]] virtual bool isFullScreen() const = 0;

    virtual void setOpacity(double opacity) = 0;
    [[nodiscard]] virtual double opacity() const = 0;
    virtual void setBackgroundColor(const QColor &color) = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    /// Hidden title bar keeps the window's own buttons; the app draws the rest.
    virtual void setTitleBarHidden(bool hidden) = 0;
    virtual void setTitle(const QString &title) = 0;
    /// With prevent-close on, the close button emits closeRequested() instead of closing.
    virtual void setPreventClose(bool on) = 0;
    [[nodiscard]] virtual bool isPreventClose() const = 0;
    /// Starts a system move of the frameless window (title bar drag).
    virtual void startDragging() = 0;

    /// Brings every window to the front; the last in windows() ends up active.
    virtual void reopen() = 0;

signals:
    void closeRequested();
    void focusChanged(bool focused);
    void visibilityChanged(bool visible);
    void moved();
    void resized();
    void maximizedChanged(bool maximized);
    void minimizedChanged(bool minimized);
    void fullScreenChanged(bool fullScreen);
};

/// Logical size and ratio of each display.
class DisplayInfoChannel : public PlatformChannel {
    Q_OBJECT
public:
    struct Display {
        QString name;
        QSizeF physicalSize; // device pixels
        double devicePixelRatio = 1.0;
        QRectF logicalGeometry;
    };
    using PlatformChannel::PlatformChannel;
    [[nodiscard]] virtual QList<Display> displays() const = 0;

signals:
    void displaysChanged();
};

/// The system tray icon with a menu of keyed items.
class TrayChannel : public PlatformChannel {
    Q_OBJECT
public:
    struct MenuItem {
        QString key; // empty for a separator
        QString label;
        bool separator = false;
    };
    using PlatformChannel::PlatformChannel;

    /// Whether a tray host is there to show the icon right now.
    [[nodiscard]] virtual bool isHostPresent() const = 0;
    virtual bool setIcon(const QIcon &icon) = 0;
    virtual void setToolTip(const QString &text) = 0;
    [[nodiscard]] virtual QString toolTip() const = 0;
    virtual void setMenu(const QList<MenuItem> &items) = 0;
    [[nodiscard]] virtual QList<MenuItem> menu() const = 0;
    virtual void destroy() = 0;

signals:
    void iconPressed();
    void iconReleased();
    void secondaryPressed();
    void menuItemTriggered(const QString &key);
};

} // namespace pm::platform
