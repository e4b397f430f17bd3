// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageFailures.h"

#include "services/media/ImageProvider.h"

namespace pm {

// Hands QML's questions about a failed source to the static lookups of media::ImageProvider and
// keeps nothing itself.
QString ImageFailures::errorOf(const QUrl &source) const { return media::ImageProvider::failureOf(source); }

bool ImageFailures::oversized(const QUrl &source) const { return media::ImageProvider::refusedAsOversized(source); }

} // namespace pm
