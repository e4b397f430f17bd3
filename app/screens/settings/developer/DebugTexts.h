// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariantMap>

namespace pm {

/// The texts of the developer pages in the current language.
[[nodiscard]] QString debugText(const char *key);
[[nodiscard]] QVariantMap debugTexts();

/// The Markdown test page's starting document.
[[nodiscard]] QString markdownTestSample();

} // namespace pm
