// SPDX-License-Identifier: GPL-3.0-or-later
#include "MotionSupport.h"

#include "shell/theme/AppTheme.h"

#include "core/Log.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDate>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace pm {

// Computes easing curves and animation values, decides whether animations run at all, and picks a
// locale for date formats. The curve functions are pure and take their time as a parameter.
// ReducedMotion follows the desktop portal's setting over D-Bus, Motion passes its changes and
// those of AppTheme on through one signal, and animationsDisabled combines the two sources.
double cubicBezier(double x1, double y1, double x2, double y2, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // One coordinate of a Bézier curve whose end points are fixed at 0 and 1, so only the two
    // control values a and b are needed.
    auto at = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // The curve's parameter whose x is t, by bisection (x grows with the parameter).
    double lo = 0;
    double hi = 1;
    // Each round halves the interval, so 40 rounds narrow it to 2^-40, far below anything visible.
    // The search needs x1 and x2 within 0 to 1, otherwise x may not grow steadily.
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
// Subtracting the floor keeps negative input in range, which fmod would not: -0.18 becomes 0.82.
double mod1(double x) { return x - std::floor(x); }
} // namespace

// Each dot runs 0.14 of a cycle behind the one before, growing for 55% of the cycle and shrinking
// for the rest. For t = 0.1 and index 2, p = mod1(-0.18) = 0.82, so the size is 1 -
// easeInCubic(0.27 / 0.45), that is at 0.6 of the way down.
double typingDotSize(double t, int index)
{
    const double p = mod1(t - 0.14 * index);
    return p < 0.55 ? easeOutCubic(p / 0.55) : 1 - easeInCubic((p - 0.55) / 0.45);
}

// The same scheme with a lag of 0.16 and equal halves for rising and falling.
double typingDotLift(double t, int index)
{
    const double q = mod1(t - 0.16 * index);
    return q < 0.5 ? easeOut(q / 0.5) : 1 - easeIn((q - 0.5) / 0.5);
}

double flashOpacity(double t, int pulses)
{
    t = std::clamp(t, 0.0, 1.0);
    // A triangle wave that is 1 at the start of each pulse and 0 in its middle. With two pulses
    // the opacity peaks at 0.42 for t = 0.25 and is back at 0 for t = 0.5.
    const double e = std::abs(2 * mod1(pulses * t) - 1);
    // Fades out the last 15% of the run: at t = 0.925 the factor is 0.5.
    const double h = t <= 0.85 ? 1.0 : (1 - t) / 0.15;
    return std::clamp((1 - e) * 0.42 * h, 0.0, 0.42);
}

// Runs from 0.35 to 0.7; with animations off it rests at the midpoint, 0.525.
double skeletonBlend(double t, bool animationsOff) { return 0.35 + 0.35 * (animationsOff ? 0.5 : t); }

} // namespace motion

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("enable-animations");

/// The portal wraps a value in one or two variants (Read answers v of v); a bool, else none.
std::optional<bool> boolIn(QVariant value)
{
    for (int depth = 0;
         depth < 3 && value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = value.value<QDBusVariant>().variant();
    // Strict on purpose of the type: a number or a string would convert to bool, but is treated as
    // no answer.
    if (value.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}
} // namespace

ReducedMotion::ReducedMotion()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The bus looks the slot's argument types up by id; QDBusVariant has none until it is
    // registered, and the connect would fail without a word.
    qRegisterMetaType<QDBusVariant>();
    // Any sender of the portal's signal on this path: the portal may start after us, and a
    // wrong value only switches animations.
    if (bus.isConnected()
        && !bus.connect(QString(), kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                        SLOT(onSettingChanged(QString, QString, QDBusVariant))))
        appLogger().warning(QStringLiteral("ReducedMotion: cannot follow the portal's setting changes"),
                            bus.lastError().message());
    // Comes after the subscription, so a change made while the question is under way is not
    // missed.
    readPortal();
}

void ReducedMotion::readPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                       QStringLiteral("Read"));
    call << kNamespace << kKey;
    // Ask a running portal only; starting one is not ours to do.
    call.setAutoStartService(false);
    // Asynchronous, so a slow portal does not block start-up. The watcher is a child of this
    // object and also deletes itself once it has answered.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) {
            appLogger().debug(QStringLiteral("ReducedMotion.readPortal: no answer, animations stay on"),
                              reply.error().message());
            return;
        }
        // Checked when the answer arrives, since a value may have been injected after the call was
        // sent.
        if (!m_injected)
            apply(boolIn(QVariant::fromValue(reply.value())));
    });
}

void ReducedMotion::onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value)
{
    if (ns == kNamespace && key == kKey && !m_injected)
        apply(boolIn(value.variant()));
}

void ReducedMotion::setEnableAnimationsForTests(std::optional<bool> enable)
{
    // An empty value ends the injection and clears the stored setting; the portal is not asked
    // again, so the next change signal brings its value back.
    m_injected = enable.has_value();
    apply(enable);
}

// An empty optional means unknown and differs from both true and false, so moving to or from it
// also emits changed.
void ReducedMotion::apply(std::optional<bool> enable)
{
    if (enable == m_enableAnimations)
        return;
    m_enableAnimations = enable;
    emit changed();
}

Motion::Motion(QObject *parent) : QObject(parent)
{
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, &Motion::changed);
    connect(&AppTheme::instance(), &AppTheme::changed, this, &Motion::changed);
}

bool animationsDisabled() { return !AppTheme::instance().animationsEnabled() || ReducedMotion::instance().requested(); }

// A zero duration makes the change take effect at once.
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
    // Only the language part is lowered and looked up; the rest is kept as written. "iw-IL"
    // becomes "iw_IL", then "he" plus "_IL", giving "he_IL".
    const QString code = (cut < 0 ? name : name.left(cut)).toLower();
    const QString language = aliases.value(code, code);
    if (language == QLatin1String("och"))
        return QStringLiteral("zh");
    const QString full = cut < 0 ? language : language + name.mid(cut);
    // A locale Qt has no data for falls back to the C locale, which formats no weekday names of its own.
    const QLocale locale(full);
    // The full name is used only if Qt resolved it to the very language asked for, as QLocale may
    // settle on another one. Otherwise the bare language code is returned, as it is for a name
    // without a territory.
    if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage
        && !locale.toString(QDate(2000, 1, 1), QStringLiteral("ddd")).isEmpty() && cut >= 0
        && QLocale::languageToCode(locale.language()) == language)
        return full;
    return language;
}

} // namespace pm
