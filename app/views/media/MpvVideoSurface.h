// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/media/MediaPlayer.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <mutex>

namespace pm {

/// Draws a video player's frames through libmpv's OpenGL render API. It needs the OpenGL scene
/// graph; with another backend it draws nothing (the view asks the video output channel first).
/// The render context belongs to the surface (it lives in the window's GL context); a player it
/// lets go of plays on without a picture until another surface draws it.
class MpvVideoSurface : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *player READ playerObject WRITE setPlayerObject NOTIFY playerChanged)
    /// Frames drawn so far (tests wait on it).
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)

public:
    explicit MpvVideoSurface(QQuickItem *parent = nullptr);
    ~MpvVideoSurface() override;

    Renderer *createRenderer() const override;

    [[nodiscard]] QObject *playerObject() const;
    void setPlayerObject(QObject *player);
    [[nodiscard]] media::MediaPlayer *player() const { return m_player; }
    [[nodiscard]] int framesDrawn() const { return m_framesDrawn; }

    /// Reached from libmpv's threads: asks for a new frame while the surface still stands.
    struct UpdateRelay {
        std::mutex lock;
        MpvVideoSurface *surface = nullptr;
    };
    [[nodiscard]] std::shared_ptr<UpdateRelay> relay() const { return m_relay; }
    /// The render thread drew one frame (queued to the surface's thread).
    void frameDrawn();

signals:
    void playerChanged();
    void framesDrawnChanged();

private:
    QPointer<media::MediaPlayer> m_player;
    std::shared_ptr<UpdateRelay> m_relay = std::make_shared<UpdateRelay>();
    int m_framesDrawn = 0;
};

} // namespace pm
