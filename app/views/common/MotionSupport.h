// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QDBusVariant;

namespace pm {

/// A cubic Bézier easing through (0, 0) and (1, 1) with the inner points (x1, y1), (x2, y2): the
/// curve's y where its x is `t` (0 to 1).
[[nodiscard]] double cubicBezier(double x1, double y1, double x2, double y2, double t);

namespace motion {
[[nodiscard]] double easeOutCubic(double t);
[[nodiscard]] double easeInCubic(double t);
[[nodiscard]] double easeOut(double t);
[[nodiscard]] double easeIn(double t);

/// The size phase s (0 to 1) of typing dot `index` at controller value t.
[[nodiscard]] double typingDotSize(double t, int index);
/// How far (0 to 1 logical pixels) typing dot `index` is lifted at t.
[[nodiscard]] double typingDotLift(double t, int index);
/// The opacity of the jump flash at t for `pulses` pulses: at most 0.42, gone at t = 1.
[[nodiscard]] double flashOpacity(double t, int pulses = 3);
/// How far a skeleton box's fill goes from its first colour to its second.
[[nodiscard]] double skeletonBlend(double t, bool animationsOff);
} // namespace motion

/// Whether the desktop asks apps to leave animations out: GNOME's "enable-animations" of
/// "org.gnome.desktop.interface", read through the desktop portal's Settings interface on the
/// session bus and followed while it changes. Without a portal (or an answer) animations stay on.
class ReducedMotion : public QObject, public Service<ReducedMotion> {
    Q_OBJECT
    friend class Service<ReducedMotion>;

public:
    /// The desktop turned animations off.
    [[nodiscard]] bool requested() const { return m_enableAnimations.has_value() && !*m_enableAnimations; }
    /// Stands in for the desktop's setting; none goes back to "no answer" (animations on).
    void setEnableAnimationsForTests(std::optional<bool> enable);
    /// Asks the portal (again); the answer comes later.
    void readPortal();

signals:
    void changed();

private:
    ReducedMotion();
    void apply(std::optional<bool> enable);
    Q_SLOT void onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

    std::optional<bool> m_enableAnimations;
    bool m_injected = false;
};

/// The duration an animated view uses: zero while animations are switched off.
[[nodiscard]] int animationDurationOf(int ms);
[[nodiscard]] bool animationsDisabled();

/// The locale name dates are formatted with: the language code through the CLDR table of
/// deprecated codes ("iw" → "he"), "och" → "zh", else the full identifier when it has date data,
/// else the language code.
[[nodiscard]] QString dateFormatLocaleFor(const QString &localeName);

/// For QML: Motion.durationOf(ms), Motion.typingDotSize(t, i), Motion.flashOpacity(t, pulses), ...
class Motion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The appearance setting or the desktop asks for no animations.
    Q_PROPERTY(bool animationsDisabled READ disabled NOTIFY changed)
public:
    explicit Motion(QObject *parent = nullptr);
    [[nodiscard]] bool disabled() const { return animationsDisabled(); }
    Q_INVOKABLE [[nodiscard]] int durationOf(int ms) const { return animationDurationOf(ms); }
    Q_INVOKABLE [[nodiscard]] double typingDotSize(double t, int index) const
    {
        return motion::typingDotSize(t, index);
    }
    Q_INVOKABLE [[nodiscard]] double typingDotLift(double t, int index) const
    {
        return motion::typingDotLift(t, index);
    }
    Q_INVOKABLE [[nodiscard]] double flashOpacity(double t, int pulses) const
    {
        return motion::flashOpacity(t, pulses);
    }
    Q_INVOKABLE [[nodiscard]] double skeletonBlend(double t, bool off) const { return motion::skeletonBlend(t, off); }

signals:
    void changed();
};

} // namespace pm
