// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateSettings.h"

namespace pm::update {

namespace {
// Builds the update settings once from compile-time macros and lets a test put its own in front of
// them through one static optional.
std::optional<UpdateSettings> &replaced()
{
    static std::optional<UpdateSettings> settings;
    return settings;
}
} // namespace

UpdateSettings UpdateSettings::build()
{
    UpdateSettings s;
    s.serverBaseUrl = QStringLiteral(PM_UPDATE_SERVER_URL);
    s.releases = ReleaseLocation::build();
    s.signingKeyPem = QByteArrayLiteral(PM_RELEASE_SIGNING_KEY);
    return s;
}

const UpdateSettings &UpdateSettings::current()
{
    static const UpdateSettings built = build();
    // The reference may point into a replacement, so it must not be kept across a setForTests()
    // call.
    return replaced() ? *replaced() : built;
}

void UpdateSettings::setForTests(std::optional<UpdateSettings> settings) { replaced() = std::move(settings); }

} // namespace pm::update
