// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QtGlobal>

#include <dlfcn.h>

namespace pm::test {

/// For tests that render or need a tray on the test session's X display (PM_TEST_DISPLAY): points
/// DISPLAY at it and picks the platform, before the application object exists (call it from a static
/// initialiser). Keeps the X and GL libraries that Qt and Mesa load at run time from being unloaded
/// at exit, so the leak checker can still name their one-time allocations (lsan.supp). False
/// without a display.
inline bool useTestDisplay(const char *platform, bool rhi)
{
    const QByteArray display = qgetenv("PM_TEST_DISPLAY");
    if (display.isEmpty())
        return false;
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", platform);
    if (rhi)
        qputenv("QT_QUICK_BACKEND", "rhi");
    for (const char *lib : {"/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so",
                            "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqoffscreen.so",
                            "/usr/lib/x86_64-linux-gnu/qt6/plugins/xcbglintegrations/libqxcb-glx-integration.so",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libGLX_mesa.so.0"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    return true;
}

/// A screenshot that is not blank: besides the page colour there is real drawing.
inline bool drewSomething(const QImage &image)
{
    const QRgb background = image.pixel(0, image.height() - 1);
    QSet<QRgb> colours;
    qsizetype differing = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            colours.insert(p);
            differing += p != background;
        }
    return colours.size() >= 3 && differing > 50;
}

} // namespace pm::test
