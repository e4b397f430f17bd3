// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowChannels.h"

namespace pm::runner {

/// Displays as QGuiApplication reports them.
class QtDisplayInfo final : public platform::DisplayInfoChannel {
    Q_OBJECT
public:
    explicit QtDisplayInfo(QString name);
    QList<Display> displays() const override;
};

} // namespace pm::runner
