// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"

namespace pm::test {

/// The window's language for one scope (as the language setting would set it); the one before
/// comes back at the end, so plain tests leave no language behind for the next.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const char *code) : m_before(L10n::instance().active()) { set(code); }
    ~ScopedLanguage() { L10n::instance().setActive(m_before); }
    ScopedLanguage(const ScopedLanguage &) = delete;
    ScopedLanguage &operator=(const ScopedLanguage &) = delete;

    static void set(const char *code)
    {
        L10n::instance().setActive(&lookupAppLocalizations(QString::fromLatin1(code)));
    }

private:
    const AppLocalizations *m_before;
};

} // namespace pm::test
