// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"

namespace pm {

QString describeFailure(const std::exception_ptr &failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace pm
