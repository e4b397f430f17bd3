// SPDX-License-Identifier: GPL-3.0-or-later
#include "Journey.h"

#include "AppMain.h"
#include "AwaitTask.h"
#include "ItemTree.h"
#include "TestApp.h"
#include "core/Service.h"
#include "platform/PlatformRegistry.h"
#include "plugins/GeneratedPluginRegistrant.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QTest>

#include <optional>

namespace pm::test::journey {

namespace {

// What the toolkit said while a journey ran: a QML warning, a TypeError or a binding loop fails it.
QMutex g_warningsMutex;
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

bool isViewWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return false;
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    return category == "qml" || category == "js" || category.startsWith("qt.qml")
        || text.contains(QLatin1String(".qml:")) || text.contains(QLatin1String("TypeError"))
        || text.contains(QLatin1String("ReferenceError")) || text.contains(QLatin1String("Binding loop"));
}

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (isViewWarning(type, context, text)) {
        const QMutexLocker lock(&g_warningsMutex);
        g_warnings.append(text);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

QStringList takeWarnings()
{
    const QMutexLocker lock(&g_warningsMutex);
    return std::exchange(g_warnings, {});
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void spin()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString accessibleName(const QQuickItem *item)
{
    // The attached Accessible object is a child of its item; reading it needs no active screen reader.
    for (const QObject *child : item->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property("name").toString();
    return {};
}

void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if ((item->objectName() == name || accessibleName(item) == name) && !out.contains(item))
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

bool isShown(const QQuickView &window, QQuickItem *item)
{
    if (!item->isVisible() || shownOpacity(item) <= 0.01 || item->width() <= 0 || item->height() <= 0)
        return false;
    const QRectF onScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return onScene.intersects(QRectF(QPointF(0, 0), QSizeF(window.size())));
}

QString missing(const QString &name) { return QStringLiteral("nothing named \"%1\" is shown").arg(name); }

/// A popup still opening or closing, empty when none is. Its items are not yet (or no longer) where
/// they rest, and while it closes its dim and its frame still take the press meant for what lies
/// under them: a click then lands nowhere, or closes the drop-down it meant to open.
QString popupInTransition(const QQuickView &window)
{
    QList<QObject *> all = window.contentItem()->findChildren<QObject *>();
    if (QQuickItem *root = window.rootObject())
        all += root->findChildren<QObject *>();
    for (QObject *o : std::as_const(all))
        if (o->inherits("QQuickPopup") && o->property("visible").toBool() && !o->property("opened").toBool())
            return QStringLiteral("a popup (%1) is still opening or closing")
                .arg(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
    return {};
}

} // namespace

AppUnderTest::AppUnderTest(const QString &serverUrl) : m_serverUrl(serverUrl)
{
    takeWarnings();
    if (!g_previousHandler)
        g_previousHandler = qInstallMessageHandler(recordWarnings);
}

AppUnderTest::~AppUnderTest() { stop(); }

void AppUnderTest::start()
{
    // What runner/main.cpp and MainAppWindow do, in the same order, with the test's QApplication.
    m_window = std::make_unique<QQuickView>();
    m_window->setGeometry(0, 0, 1280, 800);
    m_window->setTitle(QStringLiteral("Pellmar Client"));
    m_window->setResizeMode(QQuickView::SizeRootObjectToView);
    addQmlImportDirs(*m_window->engine());
    runner::registerGeneratedPlugins(platform::PlatformRegistry::instance(), *m_window);
    // The server on the command line, as a user starts it; the program reads it at its own time.
    setProgramArguments(m_withServer ? QStringList{QStringLiteral("--server"), m_serverUrl} : QStringList{});
    appMain(*m_window);
}

void AppUnderTest::stop()
{
    if (!m_window)
        return;
    // Nothing keeps the focus while the views go (Qt 6.4 crashes on a focused drop-down torn down).
    m_window->contentItem()->forceActiveFocus();
    settle();
    m_window->setSource(QUrl());
    settle();
    ServiceRegistry::destroyAllForTests();
    settle();
    platform::PlatformRegistry::instance().clear();
    m_window.reset();
    settle();
}

QList<QQuickItem *> AppUnderTest::findAll(const QString &name) const
{
    QList<QQuickItem *> out;
    if (!m_window)
        return out;
    // The content item holds the root view and the overlay with every popup.
    collect(m_window->contentItem(), name, out);
    std::stable_partition(out.begin(), out.end(), [this](QQuickItem *i) { return isShown(*m_window, i); });
    return out;
}

QQuickItem *AppUnderTest::findShown(const QString &name) const
{
    for (QQuickItem *item : findAll(name))
        if (isShown(*m_window, item))
            return item;
    return nullptr;
}

namespace {
/// Scrolls every list and page around the item until it is inside them, as the wheel would; true when
/// anything moved.
bool scrollIntoView(QQuickItem *item)
{
    bool moved = false;
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        const QRectF inView = item->mapRectToItem(p, QRectF(0, 0, item->width(), item->height()));
        const qreal contentY = p->property("contentY").toReal();
        const qreal minY = p->property("originY").toReal();
        const qreal maxY = std::max(minY, minY + p->property("contentHeight").toReal() - p->height());
        if (inView.top() >= 0 && inView.bottom() <= p->height())
            continue;
        // The item's middle to the view's middle, as far as the content goes.
        const qreal wanted = std::clamp(contentY + inView.center().y() - p->height() / 2, minY, maxY);
        if (!qFuzzyCompare(wanted + 1, contentY + 1)) {
            p->setProperty("contentY", wanted);
            moved = true;
        }
    }
    return moved;
}
} // namespace

void AppUnderTest::click(QQuickItem *item)
{
    scrollIntoView(item);
    spin();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void AppUnderTest::typeInto(QQuickItem *item, const QString &text)
{
    item->forceActiveFocus();
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    // Key events carrying the text itself, as an input method would hand over any script; one per
    // character, so a character beyond the basic plane (an emoji) travels whole, not as halves.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        i += n;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, ch);
        QGuiApplication::sendEvent(m_window.get(), &press);
        QGuiApplication::sendEvent(m_window.get(), &release);
    }
}

void AppUnderTest::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window.get(), key, modifiers);
}

bool AppUnderTest::screenshot(const QString &path)
{
    if (!m_window)
        return false;
    const QImage image = m_window->grabWindow();
    return !image.isNull() && image.save(path);
}

QString shownText(QQuickItem *item)
{
    // A drop-down shows its choice, not its name.
    const char *property = item->inherits("QQuickComboBox") ? "displayText" : "text";
    const QVariant text = item->property(property);
    if (text.isValid() && !text.toString().isEmpty())
        return text.toString();
    return accessibleName(item);
}

QList<QQuickItem *> findBelow(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    collect(root, name, out);
    return out;
}

namespace {

/// Waits for a shown, enabled item of that name and runs the action on it once.
Step onItem(const QString &text, const QString &name, std::function<void(AppUnderTest &, QQuickItem *)> action)
{
    // Acted on only once it stands still: a page sliding in takes no clicks meant for where it lands.
    auto last = std::make_shared<std::pair<QPointer<QQuickItem>, QPointF>>();
    return {text,
            [name, action, last](AppUnderTest &app) -> QString {
                QQuickItem *item = app.findShown(name);
                // Only partly in the window: scrolled in whole first.
                if (item
                    && !QRectF(QPointF(0, 0), QSizeF(app.window()->size()))
                            .contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())))
                    && scrollIntoView(item))
                    item = nullptr;
                if (!item) {
                    // Further down a page or list: scrolled to first, as the user would.
                    for (QQuickItem *candidate : app.findAll(name))
                        if (candidate->isVisible() && candidate->width() > 0 && candidate->height() > 0) {
                            scrollIntoView(candidate);
                            break;
                        }
                    return missing(name);
                }
                if (!item->isEnabled())
                    return QStringLiteral("\"%1\" is shown but disabled").arg(name);
                if (const QString popup = popupInTransition(*app.window()); !popup.isEmpty())
                    return popup;
                const QPointF at = item->mapToScene(QPointF(0, 0));
                if (last->first != item || last->second != at) {
                    *last = {item, at};
                    return QStringLiteral("\"%1\" is still moving").arg(name);
                }
                action(app, item);
                return {};
            },
            20'000};
}

} // namespace

Step click(const QString &name)
{
    return onItem(QStringLiteral("click(%1)").arg(name), name, [](AppUnderTest &app, QQuickItem *i) { app.click(i); });
}

Step clickText(const QString &name, const QString &text)
{
    return {QStringLiteral("clickText(%1, \"%2\")").arg(name, text),
            [name, text](AppUnderTest &app) -> QString {
                if (const QString popup = popupInTransition(*app.window()); !popup.isEmpty())
                    return popup;
                for (QQuickItem *item : app.findAll(name))
                    if (item->isVisible() && item->isEnabled() && shownText(item).contains(text)) {
                        app.click(item);
                        return {};
                    }
                return QStringLiteral("no shown \"%1\" says \"%2\"").arg(name, text);
            },
            20'000};
}

namespace {
QQuickItem *controlLabelled(const QQuickView &window, QQuickItem *item, const QString &text)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->inherits("QQuickControl") && item->property("text").toString() == text && isShown(window, item))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = controlLabelled(window, child, text))
            return found;
    return nullptr;
}
} // namespace

Step clickLabel(const QString &text)
{
    // As click(): only once the control stands still (a menu opening or closing scales its entries).
    auto last = std::make_shared<std::pair<QPointer<QQuickItem>, QRectF>>();
    return {QStringLiteral("clickLabel(\"%1\")").arg(text), [text, last](AppUnderTest &app) -> QString {
                QQuickItem *item = controlLabelled(*app.window(), app.window()->contentItem(), text);
                if (!item)
                    return QStringLiteral("no shown control says \"%1\"").arg(text);
                if (const QString popup = popupInTransition(*app.window()); !popup.isEmpty())
                    return popup;
                const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                if (last->first != item || last->second != at || shownOpacity(item) < 1) {
                    *last = {item, at};
                    return QStringLiteral("\"%1\" is still moving").arg(text);
                }
                app.click(item);
                return {};
            }};
}

Step type(const QString &name, const QString &text)
{
    return onItem(QStringLiteral("type(%1, \"%2\")").arg(name, text), name,
                  [text](AppUnderTest &app, QQuickItem *i) { app.typeInto(i, text); });
}

Step key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    return {QStringLiteral("key(%1)").arg(QKeySequence(int(k) | int(modifiers)).toString()),
            [k, modifiers](AppUnderTest &app) -> QString {
                app.key(k, modifiers);
                return {};
            },
            20'000};
}

Step waitShown(const QString &name, int deadlineMs)
{
    return {QStringLiteral("waitShown(%1)").arg(name),
            [name](AppUnderTest &app) { return app.findShown(name) ? QString() : missing(name); }, deadlineMs};
}

Step waitGone(const QString &name)
{
    return {QStringLiteral("waitGone(%1)").arg(name), [name](AppUnderTest &app) {
                return app.findShown(name) ? QStringLiteral("\"%1\" is still shown").arg(name) : QString();
            }};
}

Step waitText(const QString &name, const QString &text)
{
    return {QStringLiteral("waitText(%1, \"%2\")").arg(name, text), [name, text](AppUnderTest &app) -> QString {
                QStringList seen;
                for (QQuickItem *item : app.findAll(name)) {
                    if (!item->isVisible())
                        continue;
                    const QString shown = shownText(item);
                    if (shown.contains(text))
                        return {};
                    seen << shown;
                }
                return seen.isEmpty()
                    ? missing(name)
                    : QStringLiteral("\"%1\" shows \"%2\"").arg(name, seen.join(QStringLiteral("\", \"")));
            }};
}

Step waitChecked(const QString &name)
{
    return {QStringLiteral("waitChecked(%1)").arg(name), [name](AppUnderTest &app) -> QString {
                const QList<QQuickItem *> all = app.findAll(name);
                for (QQuickItem *item : all)
                    if (item->isVisible() && item->property("checked").toBool())
                        return {};
                return all.isEmpty() ? missing(name) : QStringLiteral("\"%1\" is not checked").arg(name);
            }};
}

Step expectNoText(const QString &name, const QString &text)
{
    return {QStringLiteral("expectNoText(%1, \"%2\")").arg(name, text),
            [name, text](AppUnderTest &app) -> QString {
                for (QQuickItem *item : app.findAll(name))
                    if (item->isVisible() && shownText(item).contains(text))
                        return QStringLiteral("\"%1\" shows \"%2\"").arg(name, shownText(item));
                return {};
            },
            20'000};
}

Step restartApp()
{
    return {QStringLiteral("restartApp()"),
            [](AppUnderTest &app) -> QString {
                app.restart();
                return {};
            },
            20'000};
}

Step restartApp(const QString &text, std::function<QString()> whileStopped, bool withServer)
{
    return {QStringLiteral("restartApp(%1%2)").arg(text, withServer ? QString() : QStringLiteral(", no --server")),
            [whileStopped, withServer](AppUnderTest &app) -> QString {
                app.stop();
                const QString failed = whileStopped();
                app.setWithServer(withServer);
                app.start();
                return failed;
            },
            0}; // once: a failure is no reason to start the program again
}

Step later(const QString &text, std::function<Step()> make)
{
    // Made once, then kept: an action made anew on every try would never see its item stand still.
    auto made = std::make_shared<std::optional<Step>>();
    return {text, [made, make](AppUnderTest &app) {
                if (!*made)
                    *made = make();
                return (*made)->attempt(app);
            }};
}

Step outside(const QString &text, std::function<QString(AppUnderTest &)> action)
{
    return {text, std::move(action), 20'000};
}

QString run(AppUnderTest &app, const QString &name, const std::vector<Step> &steps)
{
    const QString dir = buildDir() + QStringLiteral("/journeys");
    QDir().mkpath(dir);
    const QString shot = dir + QStringLiteral("/") + name + QStringLiteral(".png");
    QFile::remove(shot);
    const auto fail = [&](int index, const QString &why) {
        const bool saved = app.screenshot(shot);
        return QStringLiteral("step %1: %2: %3\nscreenshot: %4")
            .arg(index + 1)
            .arg(steps[size_t(index)].text, why, saved ? shot : QStringLiteral("(none)"));
    };
    // What the start-up logged counts as much as what a step did.
    if (const QStringList warnings = takeWarnings(); !warnings.isEmpty()) {
        const bool saved = app.screenshot(shot);
        return QStringLiteral("start: the views warned:\n  %1\nscreenshot: %2")
            .arg(warnings.join(QStringLiteral("\n  ")), saved ? shot : QStringLiteral("(none)"));
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        QElapsedTimer clock;
        clock.start();
        QString why;
        // A step waits on what the window shows; an action is tried until its item is there.
        for (;;) {
            spin();
            why = step.attempt(app);
            if (why.isEmpty() || clock.elapsed() > step.deadlineMs)
                break;
        }
        spin();
        if (!why.isEmpty())
            return fail(int(i), why);
        if (const QStringList warnings = takeWarnings(); !warnings.isEmpty())
            return fail(int(i), QStringLiteral("the views warned:\n  ") + warnings.join(QStringLiteral("\n  ")));
    }
    return {};
}

} // namespace pm::test::journey
