// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

namespace pm::about {

/// The first tap count of each level, level 0 first.
inline constexpr std::array<int, 16> kEasterEggThresholds{0,   1,   5,   15,  30,  60,   100,  180,
                                                          280, 390, 600, 700, 860, 1000, 1100, 1450};
inline constexpr int kEasterEggTopLevel = 15;
inline constexpr int kEasterEggTextCount = 20;

/// The level (0..15) a tap count has reached.
[[nodiscard]] int easterEggLevel(qint64 taps);
/// The level's name in a language ("en", "zh", "och"); level 0 and levels outside 0..15 share one.
[[nodiscard]] QString easterEggLevelName(const QString &language, int level);
/// One of the twenty texts a title tap shows.
[[nodiscard]] QString easterEggText(const QString &language, int index);
/// "<label> <level> （<name>）", the head line of the card and of a tap's message.
[[nodiscard]] QString easterEggHeadLine(const QString &language, int level);
/// The taps left to the next level and the bar's fraction of the way there.
[[nodiscard]] qint64 tapsToNextLevel(qint64 taps);
[[nodiscard]] double levelProgress(qint64 taps);

} // namespace pm::about
