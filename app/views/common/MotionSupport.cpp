// SPDX-License-Identifier: GPL-3.0-or-later
#include "MotionSupport.h"

#include "shell/theme/AppTheme.h"

#include <QDate>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace pm {

double cubicBezier(double x1, double y1, double x2, double y2, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    auto at = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // The curve's parameter whose x is t, by bisection (x grows with the parameter).
    double lo = 0;
    double hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        if (at(x1, x2, mid) < t)
            lo = mid;
        else
            hi = mid;
    }
    return at(y1, y2, (lo + hi) / 2);
}

namespace motion {

double easeOutCubic(double t) { return cubicBezier(0.215, 0.61, 0.355, 1.0, t); }
double easeInCubic(double t) { return cubicBezier(0.55, 0.055, 0.675, 0.19, t); }
double easeOut(double t) { return cubicBezier(0.0, 0.0, 0.58, 1.0, t); }
double easeIn(double t) { return cubicBezier(0.42, 0.0, 1.0, 1.0, t); }

namespace {
double mod1(double x) { return x - std::floor(x); }
} // namespace

double typingDotSize(double t, int index)
{
    const double p = mod1(t - 0.14 * index);
    return p < 0.55 ? easeOutCubic(p / 0.55) : 1 - easeInCubic((p - 0.55) / 0.45);
}

double typingDotLift(double t, int index)
{
    const double q = mod1(t - 0.16 * index);
    return q < 0.5 ? easeOut(q / 0.5) : 1 - easeIn((q - 0.5) / 0.5);
}

double flashOpacity(double t, int pulses)
{
    t = std::clamp(t, 0.0, 1.0);
    const double e = std::abs(2 * mod1(pulses * t) - 1);
    const double h = t <= 0.85 ? 1.0 : (1 - t) / 0.15;
    return std::clamp((1 - e) * 0.42 * h, 0.0, 0.42);
}

double skeletonBlend(double t, bool animationsOff) { return 0.35 + 0.35 * (animationsOff ? 0.5 : t); }

} // namespace motion

bool animationsDisabled() { return !AppTheme::instance().animationsEnabled(); }

int animationDurationOf(int ms) { return animationsDisabled() ? 0 : ms; }

QString dateFormatLocaleFor(const QString &localeName)
{
    // CLDR's aliases of deprecated and legacy language codes.
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("iw"), QStringLiteral("he")},  {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")},  {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},  {QStringLiteral("tl"), QStringLiteral("fil")},
        {QStringLiteral("no"), QStringLiteral("nb")},  {QStringLiteral("sh"), QStringLiteral("sr")},
        {QStringLiteral("cmn"), QStringLiteral("zh")}, {QStringLiteral("zsm"), QStringLiteral("ms")},
        {QStringLiteral("swh"), QStringLiteral("sw")}, {QStringLiteral("arb"), QStringLiteral("ar")},
        {QStringLiteral("pes"), QStringLiteral("fa")}, {QStringLiteral("aju"), QStringLiteral("jrb")},
    };
    QString name = localeName;
    name.replace(u'-', u'_');
    const qsizetype cut = name.indexOf(u'_');
    const QString code = (cut < 0 ? name : name.left(cut)).toLower();
    const QString language = aliases.value(code, code);
    if (language == QLatin1String("och"))
        return QStringLiteral("zh");
    const QString full = cut < 0 ? language : language + name.mid(cut);
    // A locale Qt has no data for falls back to the C locale, which formats no weekday names of its own.
    const QLocale locale(full);
    if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage
        && !locale.toString(QDate(2000, 1, 1), QStringLiteral("ddd")).isEmpty() && cut >= 0
        && QLocale::languageToCode(locale.language()) == language)
        return full;
    return language;
}

} // namespace pm
