// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"

#include "Detached.h"
#include "Log.h"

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

QString currentFailureText() { return describeFailure(std::current_exception()); }

namespace detail {
void logDetachedFailure(const QString &what, const std::exception_ptr &failure)
{
    appLogger().warning(what + QStringLiteral(" failed"), describeFailure(failure));
}
} // namespace detail

} // namespace pm
