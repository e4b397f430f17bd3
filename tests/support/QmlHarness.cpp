// SPDX-License-Identifier: GPL-3.0-or-later
#include "QmlHarness.h"

#include "AppMain.h"
#include "AwaitTask.h"
#include "shell/theme/AppTheme.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

namespace pm::test {

// Hosts a QML view in a window of its own and drives it with synthetic input. A load has to
// succeed first, since it puts in place the root that finders, clicks and grabs work on. The waits
// spin a nested event loop, so timers, bindings and rendering go on while the test blocks.
// Settling is judged by comparing successive grabs of the window.
QmlHarness::QmlHarness(Animations animations)
    : m_view(std::make_unique<QQuickView>()), m_animationsOff(animations == Animations::Off)
{
    // Set before any QML is loaded, so a view's first bindings already see animations off.
    if (m_animationsOff)
        AppTheme::instance().setAnimationsSuppressed(true);
    addQmlImportDirs(*m_view->engine());
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(1280, 800);
}

QmlHarness::~QmlHarness()
{
    // Reset by hand because members would outlive this body: the view must be gone before the
    // theme changes, or its bindings would react to it while being torn down.
    m_view.reset();
    // The fixture may already have dropped the services; a fresh theme starts with animations on.
    if (m_animationsOff && AppTheme::exists())
        AppTheme::instance().setAnimationsSuppressed(false);
}

bool QmlHarness::loadText(const QByteArray &qml, const QVariantMap &initialProperties)
{
    QQmlComponent component(m_view->engine());
    // Text has no location of its own, so this URL serves as its base: relative paths resolve
    // against it and error messages name it.
    component.setData(qml, QUrl(QStringLiteral("qrc:/pm_test/Harness.qml")));
    if (component.isError()) {
        m_errors = component.errorString();
        return false;
    }
    QObject *obj = component.createWithInitialProperties(initialProperties, m_view->engine()->rootContext());
    auto *item = qobject_cast<QQuickItem *>(obj);
    // The cast also fails when creation returned null. A root of another type was created without
    // an error string, hence the fixed message, and nothing else owns it, so it is deleted here.
    if (!item) {
        m_errors = component.errorString().isEmpty() ? QStringLiteral("root is not an Item") : component.errorString();
        delete obj;
        return false;
    }
    // The component is a local that dies on return, so the view is handed only the finished item
    // and its URL.
    m_view->setContent(component.url(), nullptr, item);
    m_view->show();
    return QTest::qWaitForWindowExposed(m_view.get(), 3000);
}

bool QmlHarness::loadUrl(const QUrl &url, const QVariantMap &initialProperties)
{
    // Has to come before setSource, which creates the root and applies these properties while
    // doing so.
    m_view->setInitialProperties(initialProperties);
    m_view->setSource(url);
    if (m_view->status() != QQuickView::Ready) {
        for (const auto &e : m_view->errors())
            m_errors += e.toString() + u'\n';
        return false;
    }
    m_view->show();
    return QTest::qWaitForWindowExposed(m_view.get(), 3000);
}

QQuickItem *QmlHarness::root() const { return m_view->rootObject(); }

namespace {
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if (item->objectName() == name && !out.contains(item))
        out.append(item);
    // Visual children and QObject children are separate trees in Qt Quick. An item reachable
    // through both is met twice, which is why the append above checks for duplicates.
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
    for (QQuickItem *child : item->findChildren<QQuickItem *>(name, Qt::FindDirectChildrenOnly))
        collect(child, name, out);
}
} // namespace

QList<QQuickItem *> QmlHarness::findAll(const QString &objectName) const
{
    QList<QQuickItem *> out;
    // Matches below the root come first in the list. The second walk passes through the root again
    // and adds just what lies outside it.
    collect(root(), objectName, out);
    // Items placed beside the root: popups in the window's overlay, covers over the whole window.
    collect(m_view->contentItem(), objectName, out);
    return out;
}

QQuickItem *QmlHarness::find(const QString &objectName) const
{
    QQuickItem *r = root();
    if (!r)
        return nullptr;
    if (r->objectName() == objectName)
        return r;
    // findChild follows QObject ownership and leaves out the root itself, hence the check before
    // it. Items owned elsewhere but shown in the window are left to findAll.
    if (auto *direct = r->findChild<QQuickItem *>(objectName))
        return direct;
    const auto all = findAll(objectName);
    return all.isEmpty() ? nullptr : all.first();
}

QQuickItem *QmlHarness::findVisible(const QString &objectName) const
{
    for (QQuickItem *i : findAll(objectName))
        if (i->isVisible())
            return i;
    return nullptr;
}

bool QmlHarness::waitVisible(QQuickItem *item, int deadlineMs)
{
    if (!item)
        return false;
    return waitUntil([&] { return item->isVisible() && m_view->isExposed(); }, deadlineMs);
}

void QmlHarness::click(QQuickItem *item)
{
    if (!item)
        return;
    // The click goes to the window at this point, not to the item, so whatever lies on top there
    // receives it. An item 100 by 40 at scene position (10, 20) is clicked at (60, 40).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void QmlHarness::typeText(QQuickItem *item, const QString &text)
{
    if (!item)
        return;
    // The key events are sent to the window, which passes them to its focus item.
    item->forceActiveFocus();
    // Key events carrying the text itself, so any script (CJK too) types as it would from an input method.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QGuiApplication::sendEvent(m_view.get(), &press);
        QGuiApplication::sendEvent(m_view.get(), &release);
    }
}

void QmlHarness::keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_view.get(), key, modifiers);
}

bool QmlHarness::waitFrames(int n, int deadlineMs)
{
    // frameSwapped comes from the render thread: a call already queued when this returns still runs,
    // so the count must outlive the wait.
    auto swapped = std::make_shared<int>(0);
    QQuickView *view = m_view.get();
    // With the view as context the lambda runs in the view's thread, so the counter needs no lock.
    // For n = 2, the update below brings the first frame, the lambda counts 1 and asks for
    // another, and the second frame ends the chain.
    const auto connection = QObject::connect(view, &QQuickWindow::frameSwapped, view, [swapped, n, view] {
        if (++*swapped < n)
            view->update();
    });
    m_view->update();
    const bool ok = waitUntil([&] { return *swapped >= n; }, deadlineMs);
    QObject::disconnect(connection);
    return ok;
}

namespace {
/// Where running busy indicators are: they spin for as long as something is busy, so they never settle.
void busyAreas(QQuickItem *item, QList<QRectF> &out)
{
    if (!item || !item->isVisible())
        return;
    if (item->inherits("QQuickBusyIndicator") && item->property("running").toBool())
        out.append(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
    for (QQuickItem *child : item->childItems())
        busyAreas(child, out);
}
} // namespace

// Blacks out running busy indicators in the grabbed copy, so their spinning cannot make two grabs
// differ; grab() saves the picture without this.
QImage QmlHarness::grabStill()
{
    QImage image = m_view->grabWindow();
    QList<QRectF> busy;
    busyAreas(m_view->contentItem(), busy);
    if (!busy.isEmpty() && !image.isNull()) {
        QPainter painter(&image);
        const qreal ratio = image.devicePixelRatio();
        for (const QRectF &r : busy)
            painter.fillRect(QRectF(r.topLeft() * ratio, r.size() * ratio), Qt::black);
    }
    return image;
}

bool QmlHarness::waitSettled(int deadlineMs)
{
    QImage last = grabStill();
    return waitUntil(
        [&] {
            QImage now = grabStill();
            // Two null images compare equal, so failed grabs are ruled out explicitly.
            const bool same = !now.isNull() && now == last;
            // Each grab is compared with the one just before it: pictures A, B, B settle at the
            // third.
            last = std::move(now);
            return same;
        },
        deadlineMs);
}

QSize QmlHarness::grab(const QString &pngPath)
{
    const QImage image = m_view->grabWindow();
    if (image.isNull() || !image.save(pngPath))
        return {};
    return image.size();
}

} // namespace pm::test
