// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserViewHost.h"

#include "BrowserScreenState.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/WebViewChannel.h"
#include "services/browser/BrowserPageRules.h"
#include "services/browser/BrowserTabs.h"

#include <QColor>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUuid>

namespace pm {

namespace {

// Keeps web views by keep-alive id, apart from the screen that shows them. Each handle made by the
// factory in installKeepAlive carries a fresh UUID; attachView builds the view for an id on first
// use and afterwards only moves it into the given slot, and releasing the handle drops the view
// again. The static helpers turn page rules into plain maps and strings that QML can read.
class ViewKeepAlive : public KeepAliveHandle {
public:
    [[nodiscard]] QString id() const override { return m_id; }
    QCoro::Task<void> release() override
    {
        BrowserViewHost::instance().release(m_id);
        co_return;
    }

private:
    QString m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

} // namespace

BrowserViewHost *BrowserViewHost::create(QQmlEngine *, QJSEngine *)
{
    BrowserViewHost *host = &instance();
    // The instance is shared by the whole process, so the QML engine must not delete it on its own
    // teardown.
    QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    return host;
}

BrowserViewHost::~BrowserViewHost()
{
    // The views have no QObject parent to delete them. A view that is already gone reads as null
    // here, and deleting null does nothing.
    for (const QPointer<QQuickItem> &view : std::as_const(m_views))
        delete view.data();
}

void BrowserViewHost::installKeepAlive()
{
    BrowserTabManager::instance().setKeepAliveFactory([] { return std::make_unique<ViewKeepAlive>(); });
}

QQuickItem *BrowserViewHost::attachView(const QString &keepAliveId, QQmlComponent *component, QQuickItem *slot,
                                        const QVariantMap &initial)
{
    // The QPointer turns null if the view was destroyed elsewhere, so a stale entry counts as
    // missing and is replaced below.
    QPointer<QQuickItem> view = m_views.value(keepAliveId);
    if (!view && component) {
        // The engine's root context: a view outlives the screen and the slot it was made in, and a
        // script answer for a view whose context went crashes the engine.
        QQmlEngine *engine = slot && qmlEngine(slot) ? qmlEngine(slot) : qmlEngine(component);
        QQmlContext *context = engine ? engine->rootContext() : component->creationContext();
        // The browser's own profile, before the page exists: a later change would start it again.
        QVariantMap properties = initial;
        // Replaces a "profile" entry the caller may have passed; without an available web view
        // channel the initial properties go in unchanged.
        if (QObject *own = profile())
            properties.insert(QStringLiteral("profile"), QVariant::fromValue(own));
        QObject *made = component->createWithInitialProperties(properties, context);
        view = qobject_cast<QQuickItem *>(made);
        // Also reached when creation failed and made is null. Nothing is stored, so the next call
        // for this id tries again.
        if (!view) {
            appLogger().error(QStringLiteral("BrowserViewHost: the tab view could not be built"),
                              component->errorString());
            delete made;
            return nullptr;
        }
        // QML takes ownership of a parentless object returned from an invokable method, and its
        // garbage collector could then delete a view still in use. Setting the ownership
        // explicitly prevents that.
        QJSEngine::setObjectOwnership(view, QJSEngine::CppOwnership);
        m_views.insert(keepAliveId, view);
    }
    if (view && slot) {
        // Sets the visual parent only, so destroying the slot does not delete the view. The size
        // is copied once, not bound.
        view->setParentItem(slot);
        view->setSize(slot->size());
    }
    return view;
}

void BrowserViewHost::release(const QString &keepAliveId)
{
    // The entry goes before the view does, so a later attachView with this id builds a new one. An
    // unknown id gives null and nothing happens.
    QPointer<QQuickItem> view = m_views.take(keepAliveId);
    // Only deleted: the engine crashes when a view whose page process died is hidden or moved first.
    if (view)
        view->deleteLater();
}

QVariantMap BrowserViewHost::navigation(const QUrl &url, bool linkClicked)
{
    const browser::NavigationDecision d = browser::decideNavigation(url, linkClicked);
    // At most one of the three is set. A LoadFallback verdict, for instance, gives allow false,
    // load with the address and external empty.
    return {{QStringLiteral("allow"), d.verdict == browser::NavigationVerdict::Allow},
            {QStringLiteral("load"), d.verdict == browser::NavigationVerdict::LoadFallback ? d.address : QString()},
            {QStringLiteral("external"), d.verdict == browser::NavigationVerdict::AskExternal ? d.address : QString()}};
}

QString BrowserViewHost::themeColorScript() { return browser::themeColorReadScript(); }
QString BrowserViewHost::darkSchemeScript() { return browser::darkSchemeScript(); }

QString BrowserViewHost::pageDialogTitle(const QString &pageUrl)
{
    const QString host = QUrl(pageUrl).host();
    return host.isEmpty() ? pageUrl : host;
}

QVariantMap BrowserViewHost::badgeFor(const QString &title, const QString &address)
{
    // The 600 shades of the Material palette, red and pink first.
    static const char *const palette[18] = {"#E53935", "#D81B60", "#8E24AA", "#5E35B1", "#3949AB", "#1E88E5",
                                            "#039BE5", "#00ACC1", "#00897B", "#43A047", "#7CB342", "#C0CA33",
                                            "#FDD835", "#FFB300", "#FB8C00", "#F4511E", "#6D4C41", "#546E7A"};
    const QUrl url(address);
    const QString host = url.isValid() ? url.host() : QString();
    const QString source = !title.isEmpty() ? title : host;
    const QString letter = source.isEmpty() ? QStringLiteral("?") : source.left(1).toUpper();
    // The divisor must equal the palette's length. A hash of 40 gives 40 % 18 = 4, which is
    // "#3949AB"; addresses without a host all share one colour.
    const size_t index = qHash(host, 0) % 18; // seedless: the same host, the same colour every run
    return {{QStringLiteral("letter"), letter}, {QStringLiteral("color"), QColor(QLatin1String(palette[index]))}};
}

QObject *BrowserViewHost::screenObject() const { return m_screen.data(); }

// The cast holds because setScreen is the only writer of m_screen and accepts nothing but a
// BrowserScreenState.
BrowserScreenState *BrowserViewHost::screen() const { return static_cast<BrowserScreenState *>(m_screen.data()); }

void BrowserViewHost::setScreen(BrowserScreenState *screen)
{
    if (m_screen == screen)
        return;
    // A destroyed screen clears this pointer by itself but without the signal; only a change made
    // here emits screenChanged.
    m_screen = screen;
    emit screenChanged();
}

platform::WebViewChannel *BrowserViewHost::channel() const
{
    auto *web = platform::channel<platform::WebViewChannel>(platform::names::kWebView);
    // An unavailable channel is reported as null too, so callers need a single check.
    return web && web->isAvailable() ? web : nullptr;
}

QObject *BrowserViewHost::profile() const
{
    platform::WebViewChannel *web = channel();
    return web ? web->browserProfile() : nullptr;
}

} // namespace pm
