// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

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
public:
    using QObject::QObject;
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
};

} // namespace pm
