// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtDisplayInfo.h"

#include <QGuiApplication>
#include <QScreen>

namespace pm::runner {

// Lists the screens afresh on each call and signals when one is added or removed.
QtDisplayInfo::QtDisplayInfo(QString name) : DisplayInfoChannel(std::move(name))
{
    connect(qApp, &QGuiApplication::screenAdded, this, &DisplayInfoChannel::displaysChanged);
    connect(qApp, &QGuiApplication::screenRemoved, this, &DisplayInfoChannel::displaysChanged);
}

QList<platform::DisplayInfoChannel::Display> QtDisplayInfo::displays() const
{
    QList<Display> out;
    for (QScreen *screen : QGuiApplication::screens()) {
        const double ratio = screen->devicePixelRatio();
        const QRect g = screen->geometry();
        // Qt's geometry is in device-independent pixels: 1920 x 1080 at ratio 1.5 gives a size of
        // 2880 x 1620, beside the unscaled rectangle.
        out.append(Display{screen->name(), QSizeF(g.width() * ratio, g.height() * ratio), ratio, QRectF(g)});
    }
    return out;
}

} // namespace pm::runner
