// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QApplication;
class QWindow;

namespace pm::runner {

/// Program-wide window behaviour: the last closed window does not quit, and a reopen
/// request with no visible window brings every window back to the front.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QApplication &app);
    ~AppDelegate() override;

    static AppDelegate *instance();

    [[nodiscard]] bool shouldTerminateAfterLastWindowClosed() const { return false; }
    [[nodiscard]] bool supportsSecureRestorableState() const { return true; }
    /// Always true; with no visible window, orders every window front (the last one active).
    bool shouldHandleReopen(bool hasVisibleWindows);
    /// Reopen as the tray and the single-instance hand-over ask for it.
    void reopen();

    [[nodiscard]] static bool hasVisibleWindows();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace pm::runner
