// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColorScheme.h"

#include <array>

namespace pm {

namespace {
// Ties each colour role's name to its member in one table, which lookup by name, comparison and
// roles() all use. The macro makes the string and the member pointer from the same word, so the
// two cannot differ. A colour added to ColorScheme needs a row here too: without one, role() does
// not find it and operator== ignores a difference in it.
#define PM_ROLE(n)                                                                                                     \
    ColorScheme::Role { #n, &ColorScheme::n }
constexpr std::array kRoles{
    PM_ROLE(primary),
    PM_ROLE(onPrimary),
    PM_ROLE(primaryContainer),
    PM_ROLE(onPrimaryContainer),
    PM_ROLE(inversePrimary),
    PM_ROLE(secondary),
    PM_ROLE(onSecondary),
    PM_ROLE(secondaryContainer),
    PM_ROLE(onSecondaryContainer),
    PM_ROLE(tertiary),
    PM_ROLE(onTertiary),
    PM_ROLE(tertiaryContainer),
    PM_ROLE(onTertiaryContainer),
    PM_ROLE(error),
    PM_ROLE(onError),
    PM_ROLE(errorContainer),
    PM_ROLE(onErrorContainer),
    PM_ROLE(background),
    PM_ROLE(onBackground),
    PM_ROLE(surface),
    PM_ROLE(onSurface),
    PM_ROLE(surfaceVariant),
    PM_ROLE(onSurfaceVariant),
    PM_ROLE(surfaceDim),
    PM_ROLE(surfaceBright),
    PM_ROLE(surfaceContainerLowest),
    PM_ROLE(surfaceContainerLow),
    PM_ROLE(surfaceContainer),
    PM_ROLE(surfaceContainerHigh),
    PM_ROLE(surfaceContainerHighest),
    PM_ROLE(surfaceTint),
    PM_ROLE(inverseSurface),
    PM_ROLE(onInverseSurface),
    PM_ROLE(outline),
    PM_ROLE(outlineVariant),
    PM_ROLE(shadow),
    PM_ROLE(scrim),
};
#undef PM_ROLE
} // namespace

std::span<const ColorScheme::Role> ColorScheme::roles() { return kRoles; }

QColor ColorScheme::role(const QString &name) const
{
    // The match is case-sensitive and covers colours only: "dark" has no row, so it gives an
    // invalid QColor just as an unknown name does.
    for (const Role &r : kRoles)
        if (name == QLatin1String(r.name))
            return this->*(r.member);
    return {};
}

bool ColorScheme::operator==(const ColorScheme &other) const
{
    if (dark != other.dark)
        return false;
    // Comparing rgba() sets aside how a QColor stores its value, so HSV and RGB forms of the same
    // 8-bit colour count as equal.
    for (const Role &r : kRoles)
        if ((this->*(r.member)).rgba() != (other.*(r.member)).rgba())
            return false;
    return true;
}

} // namespace pm
