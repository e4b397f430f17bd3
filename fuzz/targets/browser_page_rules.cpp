// SPDX-License-Identifier: GPL-3.0-or-later
// What a web page hands the browser: its theme-color text, the addresses it navigates to (intent
// fallbacks among them), image addresses to save and cookie domains. The rules answer for any
// text, never load a fallback that is no web address and never name a file outside its folder.
#include "FuzzSupport.h"

#include "services/browser/BrowserPageRules.h"

using namespace pm;
using namespace pm::browser;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    if (const std::optional<QColor> colour = parseThemeColor(text); colour && !colour->isValid())
        fuzz::fail("an invalid theme colour", text.toUtf8());
    (void)intentFallbackUrl(text);
    const QUrl url(text);
    for (const bool clicked : {false, true}) {
        const NavigationDecision d = decideNavigation(url, clicked);
        if (d.verdict == NavigationVerdict::LoadFallback && !isWebScheme(QUrl(d.address).scheme()))
            fuzz::fail("a fallback that is no web address", d.address.toUtf8());
        if (d.verdict == NavigationVerdict::AskExternal && (!clicked || isRefusedScheme(url.scheme())))
            fuzz::fail("an external launch the user did not ask for", text.toUtf8());
    }
    const QString name = imageFileName(url);
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String("..")
        || name == QLatin1String("."))
        fuzz::fail("an image name outside its folder", name.toUtf8());
    (void)displayUrl(text);
    (void)normalizeBrowserUrl(text);
    const QString agent = sanitizeUserAgent(text);
    if (agent.size() > kMaxUserAgentLength || agent.contains(u'\r') || agent.contains(u'\n'))
        fuzz::fail("a user agent that is no single capped line", agent.toUtf8());
    const qsizetype half = text.size() / 2;
    (void)cookieDomainMatchesHost(text.left(half), text.mid(half));
    return 0;
}
