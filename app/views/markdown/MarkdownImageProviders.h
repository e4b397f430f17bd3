// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QQmlEngine;

namespace pm {

/// Installs, once per engine, "image://pmmdslot/" (the empty room an inline chip takes in a text
/// line) and "image://pmtex/" (the typeset formulas).
void installMarkdownImageProviders(QQmlEngine &engine);

} // namespace pm
