// SPDX-License-Identifier: GPL-3.0-or-later
#include "MpvVideoOutput.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace pm::runner {

// Decides whether video can be drawn, asking for the chosen graphics backend before trying a
// context.
QString MpvVideoOutput::unavailableReason() const
{
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::OpenGL)
        return QStringLiteral("video needs the OpenGL scene graph; the windows render with another backend");
    // The first result, a failure included, is kept for this object's lifetime; another backend
    // returns above without a try.
    if (!m_contextWorks) {
        QOpenGLContext probe;
        m_contextWorks = probe.create();
    }
    if (!*m_contextWorks)
        return QStringLiteral("video needs OpenGL, which this display does not offer");
    return {};
}

} // namespace pm::runner
