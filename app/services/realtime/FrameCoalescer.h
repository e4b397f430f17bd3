// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

namespace pm {

/// Folds the requests of one event-loop turn into one call: the first request queues a flush,
/// later ones until it runs only ride along. A flush that requests again queues the next turn's.
class FrameCoalescer : public QObject {
    Q_OBJECT
public:
    explicit FrameCoalescer(std::function<void()> flush, QObject *parent = nullptr);

    void request();
    [[nodiscard]] bool isScheduled() const { return m_scheduled; }

private:
    void run();

    std::function<void()> m_flush;
    bool m_scheduled = false;
};

} // namespace pm
