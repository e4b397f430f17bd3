// SPDX-License-Identifier: GPL-3.0-or-later
#include "MpvVideoSurface.h"

#include "core/Log.h"
#include "services/media/MediaPlayer.h"
#include "services/media/MpvLibrary.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <mpv/render_gl.h>

#include <utility>

namespace pm {

using media::MediaPlayer;
using media::mpv;
using media::MpvHandle;

namespace {

void *glProcAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

void onMpvUpdate(void *context)
{
    auto *relay = static_cast<MpvVideoSurface::UpdateRelay *>(context);
    const std::lock_guard guard(relay->lock);
    if (relay->surface)
        QMetaObject::invokeMethod(relay->surface, &QQuickItem::update, Qt::QueuedConnection);
}

/// Lives on the render thread: one libmpv render context over the player's handle.
class MpvRenderer final : public QQuickFramebufferObject::Renderer {
public:
    explicit MpvRenderer(std::shared_ptr<MpvVideoSurface::UpdateRelay> relay) : m_relay(std::move(relay)) {}
    ~MpvRenderer() override { freeContext(); }

    void synchronize(QQuickFramebufferObject *item) override
    {
        // The GUI thread waits while this runs: the player may be read here.
        auto *surface = static_cast<MpvVideoSurface *>(item);
        MediaPlayer *player = surface->player();
        std::shared_ptr<MpvHandle> handle = player && !player->isDisposed() ? player->handle() : nullptr;
        if (handle != m_handle) {
            // The surface detached the player it let go of, so freeing leaves its video playing.
            freeContext();
            m_handle = std::move(handle);
            // A player that drew elsewhere before comes here with its frames going nowhere.
            m_takenOver = m_handle && player->renderReady();
        }
        if (!m_context || !player)
            return;
        // The player opens its source only once its frames have somewhere to go.
        if (!player->renderReady())
            QMetaObject::invokeMethod(player, &MediaPlayer::setRenderReady, Qt::QueuedConnection);
        // Detached also when this surface let go of it and got it back before a sync came.
        const bool takenOver = std::exchange(m_takenOver, false);
        if (takenOver || player->videoDetached()) {
            // Only while this surface still shows it: one it let go of meanwhile stays detached.
            QMetaObject::invokeMethod(
                surface,
                [surface, target = QPointer<MediaPlayer>(player), takenOver] {
                    if (target && surface->player() == target && (takenOver || target->videoDetached()))
                        target->restoreVideo();
                },
                Qt::QueuedConnection);
        }
    }

    void render() override
    {
        if (m_handle && !m_context)
            createContext();
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        if (!m_context) {
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        const bool newFrame = (mpv().renderContextUpdate(m_context) & MPV_RENDER_UPDATE_FRAME) != 0;
        QOpenGLFramebufferObject *target = framebufferObject();
        mpv_opengl_fbo fbo{static_cast<int>(target->handle()), target->width(), target->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv().renderContextRender(m_context, params);
        QQuickOpenGLUtils::resetOpenGLState();
        if (newFrame) {
            const std::lock_guard guard(m_relay->lock);
            if (m_relay->surface)
                QMetaObject::invokeMethod(m_relay->surface, &MpvVideoSurface::frameDrawn, Qt::QueuedConnection);
        }
    }

private:
    void createContext()
    {
        mpv_opengl_init_params gl{};
        gl.get_proc_address = glProcAddress;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context *context = nullptr;
        const int rc = mpv().renderContextCreate(&context, m_handle->get(), params);
        if (rc < 0) {
            appLogger().error(QStringLiteral("MpvVideoSurface render context failed"),
                              QString::fromUtf8(mpv().errorString(rc)));
            m_handle.reset();
            return;
        }
        m_context = context;
        mpv().renderContextSetUpdateCallback(m_context, onMpvUpdate, m_relay.get());
        onMpvUpdate(m_relay.get()); // a next frame, whose sync tells the player
    }

    void freeContext()
    {
        if (m_context) {
            mpv().renderContextSetUpdateCallback(m_context, nullptr, nullptr);
            mpv().renderContextFree(m_context);
            m_context = nullptr;
        }
        m_handle.reset();
    }

    std::shared_ptr<MpvVideoSurface::UpdateRelay> m_relay;
    std::shared_ptr<MpvHandle> m_handle;
    mpv_render_context *m_context = nullptr;
    bool m_takenOver = false;
};

} // namespace

MpvVideoSurface::MpvVideoSurface(QQuickItem *parent) : QQuickFramebufferObject(parent)
{
    m_relay->surface = this;
    setMirrorVertically(true);
}

MpvVideoSurface::~MpvVideoSurface()
{
    // Its renderer frees the render context later, on the render thread.
    if (m_player)
        m_player->detachVideo();
    const std::lock_guard guard(m_relay->lock);
    m_relay->surface = nullptr;
}

QQuickFramebufferObject::Renderer *MpvVideoSurface::createRenderer() const { return new MpvRenderer(m_relay); }

QObject *MpvVideoSurface::playerObject() const { return m_player; }

void MpvVideoSurface::setPlayerObject(QObject *player)
{
    auto *typed = qobject_cast<MediaPlayer *>(player);
    if (typed == m_player)
        return;
    // Before the renderer frees its render context at the next sync (see detachVideo).
    if (m_player)
        m_player->detachVideo();
    m_player = typed;
    emit playerChanged();
    update();
}

void MpvVideoSurface::frameDrawn()
{
    ++m_framesDrawn;
    emit framesDrawnChanged();
}

} // namespace pm
