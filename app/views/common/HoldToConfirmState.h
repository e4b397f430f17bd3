// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pm {

class Timer;

/// The hold of HoldToConfirmButton: a 50 ms tick while pressed, progress = ticks / 30, confirmed on the
/// 30th tick (1.5 s); a release or a lost press empties the bar.
class HoldToConfirmState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool holding READ holding NOTIFY progressChanged)
public:
    static constexpr int kTickMs = 50;
    static constexpr int kTicks = 30;

    using QObject::QObject;
    ~HoldToConfirmState() override;

    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] bool holding() const;

    Q_INVOKABLE void press();
    Q_INVOKABLE void release();
    /// Assistive activation: confirms at once.
    Q_INVOKABLE void activate() { emit confirmed(); }

signals:
    void progressChanged();
    void confirmed();

private:
    void tick();
    void stopTimer();
    void setProgress(double p);
    QPointer<Timer> m_timer;
    int m_ticks = 0;
    double m_progress = 0;
};

} // namespace pm
