// SPDX-License-Identifier: GPL-3.0-or-later
#include "CopyFeedback.h"

#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "shell/alerts/SnackbarService.h"
#include "views/common/SmallViewSupport.h"

namespace pm::about {

namespace {
// Copies a text and reports the outcome in the app-wide snackbar: the caller words the success,
// the table here the failure.
const LocalizedText kTexts[] = {
    {"copyFailed", "Copy failed. Clipboard needs HTTPS or localhost.", "复制失败，剪贴板需要 HTTPS 或 localhost。",
     "複製未成，剪貼板需 HTTPS 或本地也。"},
};
} // namespace

// Both strings are taken by value, so the coroutine frame still holds them after the co_await.
QCoro::Task<void> copyWithFeedback(QString text, QString successText)
{
    const bool copied = co_await copyTextToClipboard(std::move(text));
    if (copied)
        SnackbarService::instance().show(successText, SnackbarService::Info);
    else
        SnackbarService::instance().show(L10n::instance().text(kTexts, QStringLiteral("copyFailed")),
                                         SnackbarService::Error);
}

} // namespace pm::about
