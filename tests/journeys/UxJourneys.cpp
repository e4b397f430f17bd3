// SPDX-License-Identifier: GPL-3.0-or-later
// What a user meets around the screens rather than in them: pages that leave the window's own title
// bar alone, popups in the chosen theme, texts after a sign-out or a Lock Now without a lock, the rail
// while a page of Account shows, and a name for every control a screen reader reaches.
#include "ItemTree.h"
#include "JourneyWorld.h"
#include "TestApp.h"
#include "endpoints/GroupEndpoints.h"

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QTest>

namespace pm::test::journey {
namespace {

QRectF sceneRect(const QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

/// The popups declared below the window's items (a delegate's popups too, which no QObject parent
/// of the window reaches), `name` empty for all.
QList<QObject *> popupsOf(QQuickWindow *window, const QString &name = {})
{
    QList<QObject *> out;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        for (QObject *child : item->children())
            if (child->inherits("QQuickPopup") && (name.isEmpty() || child->objectName() == name)
                && !out.contains(child))
                out << child;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window->contentItem());
    return out;
}

/// The item a click at `scenePoint` reaches first: the topmost shown item there that takes mouse
/// buttons, as the window delivers a press (children over parents, higher z over lower).
QQuickItem *itemTakingClickAt(QQuickItem *item, const QPointF &scenePoint)
{
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QQuickItem *child = *it;
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        const bool inside = child->contains(child->mapFromScene(scenePoint));
        // Items may draw their children outside themselves; only clipping ones keep them in.
        if (!inside && child->clip())
            continue;
        if (QQuickItem *hit = itemTakingClickAt(child, scenePoint))
            return hit;
    }
    // The overlay passes a press on when no modal popup is open (checked on its own).
    if (item->contains(item->mapFromScene(scenePoint)) && (item->acceptedMouseButtons() & Qt::LeftButton)
        && !item->inherits("QQuickOverlay"))
        return item;
    return nullptr;
}

/// The open modal popup, which keeps every press (the title bar's too) to itself; null when none is.
QObject *openModalPopup(QQuickWindow *window)
{
    for (QObject *o : popupsOf(window))
        if (o->property("opened").toBool() && o->property("modal").toBool())
            return o;
    return nullptr;
}

bool isWithin(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *i = item; i; i = i->parentItem())
        if (i == ancestor)
            return true;
    return false;
}

/// The page (found by name) lies wholly below the title bar once it stands still, and a click on
/// each of the title bar's buttons reaches that button, not the page or a layer over it.
Step belowTitleBar(const QString &page)
{
    // Checked only once the page has stopped moving: a page still sliding in is no answer either way.
    auto last = std::make_shared<QRectF>();
    return {QStringLiteral("belowTitleBar(%1)").arg(page), [page, last](AppUnderTest &app) -> QString {
                QQuickItem *item = app.findShown(page);
                QQuickItem *bar = app.findShown(QStringLiteral("windowTitleBar"));
                if (!item || !bar)
                    return QStringLiteral("nothing named \"%1\" or no title bar is shown").arg(page);
                const QRectF at = sceneRect(item);
                if (at != *last) {
                    *last = at;
                    return QStringLiteral("\"%1\" is still moving").arg(page);
                }
                const qreal barBottom = sceneRect(bar).bottom();
                if (at.top() < barBottom - 0.5)
                    return QStringLiteral("\"%1\" starts at y %2, over the title bar (which ends at %3)")
                        .arg(page)
                        .arg(at.top())
                        .arg(barBottom);
                if (QObject *modal = openModalPopup(app.window()))
                    return QStringLiteral("the modal %1 (%2) keeps the title bar's clicks")
                        .arg(QString::fromLatin1(modal->metaObject()->className()), modal->objectName());
                for (const char *name : {"windowMinimizeButton", "windowMaximizeButton", "windowCloseButton"}) {
                    QQuickItem *button = app.findShown(QLatin1String(name));
                    if (!button)
                        return QStringLiteral("the title bar shows no %1").arg(QLatin1String(name));
                    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
                    QQuickItem *hit = itemTakingClickAt(app.window()->contentItem(), centre);
                    if (!hit || !isWithin(hit, button))
                        return QStringLiteral("a click on %1 reaches %2 (%3)")
                            .arg(QLatin1String(name),
                                 hit ? QString::fromLatin1(hit->metaObject()->className()) : QStringLiteral("nothing"),
                                 hit ? hit->objectName() : QString());
                }
                return {};
            }};
}

/// Clicks the first shown item whose objectName starts with `prefix` (a row whose id the server gave).
Step clickFirst(const QString &prefix, Qt::MouseButton button = Qt::LeftButton)
{
    return {QStringLiteral("clickFirst(%1%2)").arg(prefix, button == Qt::RightButton ? u", right" : u""),
            [prefix, button](AppUnderTest &app) -> QString {
                QQuickItem *found = nullptr;
                std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
                    if (!found && i->objectName().startsWith(prefix) && i->isVisible() && i->width() > 0)
                        found = i;
                    for (QQuickItem *c : i->childItems())
                        walk(c);
                };
                walk(app.window()->contentItem());
                if (!found)
                    return QStringLiteral("nothing named \"%1…\" is shown").arg(prefix);
                if (button == Qt::LeftButton) {
                    app.click(found);
                } else {
                    const QPointF at = found->mapToScene(QPointF(found->width() / 3, found->height() / 2));
                    QTest::mouseClick(app.window(), button, Qt::NoModifier, at.toPoint());
                }
                return {};
            }};
}

/// The box an open popup named `name` draws, in the window; empty while none is open.
QRectF openPopupBox(AppUnderTest &app, const QString &name)
{
    for (QObject *popup : popupsOf(app.window(), name))
        if (popup->property("opened").toBool())
            if (auto *box = popup->property("background").value<QQuickItem *>())
                return sceneRect(box);
    return {};
}

/// Each tooltip named `tip`, opened, lies clear of the shown item `row`. Opened here rather than by
/// hovering: the test platform offers no hover effects, so controls there never see a pointer enter.
Step tipsClearOf(const QString &tip, const QString &row)
{
    return {
        QStringLiteral("tipsClearOf(%1, %2)").arg(tip, row), [tip, row](AppUnderTest &app) -> QString {
            QQuickItem *covered = app.findShown(row);
            const QList<QObject *> tips = popupsOf(app.window(), tip);
            if (!covered || tips.isEmpty())
                return QStringLiteral("no \"%1\" beside a shown \"%2\"").arg(tip, row);
            for (QObject *t : tips) {
                t->setProperty("delay", 0);
                t->setProperty("visible", true);
                auto *box = t->property("background").value<QQuickItem *>();
                if (!t->property("visible").toBool() || !box || box->width() <= 0)
                    return QStringLiteral("a \"%1\" is still opening").arg(tip);
            }
            for (QObject *t : tips) {
                const QRectF box = sceneRect(t->property("background").value<QQuickItem *>());
                if (box.intersects(sceneRect(covered)))
                    return QStringLiteral("\"%1\" (%2) covers \"%3\"").arg(tip, t->property("text").toString(), row);
            }
            for (QObject *t : tips)
                t->setProperty("visible", false);
            return {};
        }};
}

/// The open sheet `name` keeps a readable width, centred, on a wide window.
Step sheetCapped(const QString &name, qreal maximumWidth)
{
    return {QStringLiteral("sheetCapped(%1, %2)").arg(name).arg(maximumWidth),
            [name, maximumWidth](AppUnderTest &app) -> QString {
                const QRectF box = openPopupBox(app, name);
                if (box.isEmpty())
                    return QStringLiteral("no open \"%1\"").arg(name);
                const qreal middle = app.window()->width() / 2.0;
                if (box.width() > maximumWidth + 0.5 || std::abs(box.center().x() - middle) > 1)
                    return QStringLiteral("\"%1\" spans x %2 to %3 of a window %4 wide")
                        .arg(name)
                        .arg(box.left())
                        .arg(box.right())
                        .arg(app.window()->width());
                return {};
            }};
}

/// A shown item's boolean property holds `value` (a rail entry's `selected`).
Step waitFlag(const QString &name, const char *property, bool value)
{
    return {QStringLiteral("waitFlag(%1.%2 == %3)").arg(name, QLatin1String(property), value ? u"true" : u"false"),
            [name, property, value](AppUnderTest &app) -> QString {
                QQuickItem *item = app.findShown(name);
                if (!item)
                    return QStringLiteral("nothing named \"%1\" is shown").arg(name);
                return item->property(property).toBool() == value ? QString()
                                                                  : QStringLiteral("\"%1\" is not so").arg(name);
            }};
}

/// The open popup `name` (a menu, as the user opened it) fills its box in the theme's colours, dark
/// or light, with its entries' text set off from it; the window's picture is saved under
/// <build>/screenshots. The fill is read from the box, not the picture: the style draws a menu's box
/// through a shadow effect that a renderer without a GPU leaves out.
Step popupInTheme(const QString &name, bool dark)
{
    auto last = std::make_shared<QRectF>();
    return {QStringLiteral("popupInTheme(%1, %2)").arg(name, dark ? u"dark" : u"light"),
            [name, dark, last](AppUnderTest &app) -> QString {
                QObject *popup = nullptr;
                for (QObject *p : popupsOf(app.window(), name))
                    if (p->property("opened").toBool())
                        popup = p;
                if (!popup)
                    return QStringLiteral("no open popup \"%1\"").arg(name);
                auto *background = popup->property("background").value<QQuickItem *>();
                if (!background || background->width() < 20)
                    return QStringLiteral("\"%1\" has no box").arg(name);
                const QRectF box = sceneRect(background);
                if (box != *last) {
                    *last = box;
                    return QStringLiteral("\"%1\" is still opening").arg(name);
                }
                const QString dir = buildDir() + QStringLiteral("/screenshots");
                QDir().mkpath(dir);
                app.screenshot(QStringLiteral("%1/menu-%2.png").arg(dir, dark ? u"dark" : u"light"));
                const QColor fill = background->property("color").value<QColor>();
                if (!fill.isValid() || fill.alpha() < 200)
                    return QStringLiteral("the box of \"%1\" is not filled (%2)").arg(name, fill.name(QColor::HexArgb));
                if ((fill.lightness() < 128) != dark)
                    return QStringLiteral("the box of \"%1\" is %2 (%3)")
                        .arg(name, fill.lightness() < 128 ? u"dark" : u"light", fill.name());
                // Each entry's text colour stands out from the box.
                int entries = 0;
                const auto contentItem = popup->property("contentItem").value<QQuickItem *>();
                QList<QQuickItem *> below;
                std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
                    below << i;
                    for (QQuickItem *c : i->childItems())
                        walk(c);
                };
                if (contentItem)
                    walk(contentItem);
                for (QQuickItem *entry : below) {
                    if (!entry->inherits("QQuickMenuItem") || !entry->isVisible())
                        continue;
                    auto *label = entry->property("contentItem").value<QQuickItem *>();
                    const QColor ink = label ? label->property("color").value<QColor>() : QColor();
                    if (!ink.isValid())
                        continue;
                    ++entries;
                    if (std::abs(ink.lightness() - fill.lightness()) < 100)
                        return QStringLiteral("an entry of \"%1\" is hard to read: %2 on %3")
                            .arg(name, ink.name(), fill.name());
                }
                return entries > 0 ? QString() : QStringLiteral("\"%1\" shows no entries").arg(name);
            }};
}

// What a screen reader reads for an item: its accessible name, else (for a button) the label that
// Qt hands over as its name. A glyph of the icon font is no name.
QString spokenName(QQuickItem *item)
{
    QString name = shownText(item);
    if (!item->inherits("QQuickAbstractButton") && name == item->property("text").toString())
        name.clear(); // only buttons are named by their own text; fields need a name of their own
    for (const QObject *child : item->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            name = child->property("name").toString().isEmpty() ? name : child->property("name").toString();
    const bool words = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.isLetterOrNumber() && !(c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF);
    });
    return words ? name : QString();
}

bool isInteractive(const QQuickItem *item)
{
    if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox"))
        return true;
    // Fields, not the read-only text inside other controls.
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool() && !item->parentItem()->inherits("QQuickComboBox")
            && !item->parentItem()->inherits("QQuickSpinBox");
    return false;
}

// Texts that carry a message of their own: a message's words and a toast.
bool isMessageText(const QQuickItem *item)
{
    static const QStringList kNames{QStringLiteral("messageBubbleText"), QStringLiteral("messageMarkdown"),
                                    QStringLiteral("messageStickerText"), QStringLiteral("recalledLabel"),
                                    QStringLiteral("snackbarCard")};
    return kNames.contains(item->objectName());
}

/// Every shown control and message text of the window has a name a screen reader can say.
Step everyControlNamed(const QString &where)
{
    return {QStringLiteral("everyControlNamed(%1)").arg(where), [](AppUnderTest &app) -> QString {
                const QRectF window(QPointF(0, 0), QSizeF(app.window()->size()));
                QStringList unnamed;
                std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                    if (!item->isVisible() || shownOpacity(item) <= 0.01)
                        return;
                    if ((isInteractive(item) || isMessageText(item)) && item->width() > 0 && item->height() > 0
                        && window.intersects(sceneRect(item)) && spokenName(item).isEmpty()) {
                        QString path;
                        for (QQuickItem *p = item; p && path.count(u'/') < 4; p = p->parentItem())
                            if (!p->objectName().isEmpty())
                                path = p->objectName() + u'/' + path;
                        unnamed << QStringLiteral("%1 %2").arg(QLatin1String(item->metaObject()->className()), path);
                    }
                    for (QQuickItem *child : item->childItems())
                        walk(child);
                };
                walk(app.window()->contentItem());
                return unnamed.isEmpty()
                    ? QString()
                    : QStringLiteral("no accessible name:\n    ") + unnamed.join(QStringLiteral("\n    "));
            }};
}

std::vector<Step> signedIn()
{
    return throughFirstStart() + signIn(QStringLiteral("alice"), QStringLiteral("pw-alice-1"));
}

/// A group alice owns, in her chat list from the first sign-in.
void aliceHasAGroup(World &w, const QString &name)
{
    fake::serveGroupRoomsInChatLists(w.server);
    fake::addGroup(w.server, w.alice, name);
}

// Create Group, Debug Options and the Markdown Test pushed on it leave the title bar usable.
std::vector<Step> pagesBelowTheTitleBar(World &)
{
    return signedIn()
        + std::vector<Step>{click(QStringLiteral("chatFab")),
                            click(QStringLiteral("newChatCreateGroup")),
                            belowTitleBar(QStringLiteral("groupCreatePage")),
                            click(QStringLiteral("groupCreateClose")),
                            waitGone(QStringLiteral("groupCreatePage")),
                            click(QStringLiteral("railItem_account")),
                            click(QStringLiteral("accountDebugOptions")),
                            belowTitleBar(QStringLiteral("debugStack")),
                            click(QStringLiteral("debugEntry_logs")),
                            belowTitleBar(QStringLiteral("debugLogsPage"))};
}

// A menu that names no theme of its own (the chat list's) in the light theme, then the dark one.
std::vector<Step> menusFollowTheTheme(World &w)
{
    aliceHasAGroup(w, QStringLiteral("Lanterns"));
    const auto inTheme = [](const char *choice, bool dark) {
        return std::vector<Step>{click(QStringLiteral("railItem_account")),
                                 click(QStringLiteral("accountAppSettings")),
                                 click(QLatin1String(choice)),
                                 key(Qt::Key_Escape),
                                 click(QStringLiteral("railItem_chat")),
                                 clickFirst(QStringLiteral("chatListTile_G"), Qt::RightButton),
                                 popupInTheme(QStringLiteral("chatListMenu"), dark),
                                 key(Qt::Key_Escape),
                                 waitGone(QStringLiteral("chatListMenuPin"))};
    };
    return signedIn() + std::vector<Step>{waitText(QStringLiteral("chatListTitle"), QStringLiteral("Lanterns"))}
    + inTheme("settingTheme_1", false) + inTheme("settingTheme_2", true);
}

// On a wide window: the chat list's tab tips stand beside the tabs, not over the list's first row,
// and the new-chat sheet keeps a sheet's width.
std::vector<Step> tipsAndSheetsOnAWideWindow(World &)
{
    return signedIn()
        + std::vector<Step>{click(QStringLiteral("chatHomeTabContacts")),
                            waitShown(QStringLiteral("friendRequestsRow")),
                            tipsClearOf(QStringLiteral("chatHomeTabTip"), QStringLiteral("friendRequestsRow")),
                            click(QStringLiteral("chatHomeTabMessages")),
                            click(QStringLiteral("chatFab")),
                            sheetCapped(QStringLiteral("newChatSheet"), 640),
                            key(Qt::Key_Escape),
                            waitGone(QStringLiteral("newChatCreateGroup"))};
}

// Account's own pages keep Account highlighted; Lock Now without a lock says how to set one; after
// a sign-out the sign-in screen offers the name again.
std::vector<Step> aroundTheAccountPages(World &)
{
    return signedIn()
        + std::vector<Step>{click(QStringLiteral("railItem_account")),
                            click(QStringLiteral("accountStickers")),
                            waitFlag(QStringLiteral("railItem_account"), "selected", true),
                            waitFlag(QStringLiteral("railItem_chat"), "selected", false),
                            click(QStringLiteral("railItem_account")),
                            click(QStringLiteral("accountNotifications")),
                            waitFlag(QStringLiteral("railItem_account"), "selected", true),
                            click(QStringLiteral("railItem_account")),
                            click(QStringLiteral("accountLockNow")),
                            waitText(QStringLiteral("snackbarText"), QStringLiteral("No app lock is set.")),
                            click(QStringLiteral("accountLogout")),
                            click(QStringLiteral("alertButton_1")),
                            waitShown(QStringLiteral("loginScreen")),
                            waitText(QStringLiteral("usernameField"), QStringLiteral("alice"))};
}

// A screen reader can name every control of the screens a new user meets first.
std::vector<Step> namedOnTheSignInScreen(World &)
{
    return throughFirstStart() + std::vector<Step>{everyControlNamed(QStringLiteral("sign-in"))};
}

std::vector<Step> namedInAChat(World &w)
{
    aliceHasAGroup(w, QStringLiteral("Readers"));
    return signedIn()
        + std::vector<Step>{waitText(QStringLiteral("chatListTitle"), QStringLiteral("Readers")),
                            everyControlNamed(QStringLiteral("chat list")),
                            clickFirst(QStringLiteral("chatListTile_G")),
                            type(QStringLiteral("composerTextArea"), QStringLiteral("hello readers")),
                            click(QStringLiteral("sendButton")),
                            waitShown(QStringLiteral("hello readers")), // by its accessible name
                            everyControlNamed(QStringLiteral("chat"))};
}

std::vector<Step> namedInAccountAndSettings(World &)
{
    return signedIn()
        + std::vector<Step>{
            click(QStringLiteral("railItem_account")),    waitShown(QStringLiteral("signatureText")),
            everyControlNamed(QStringLiteral("account")), click(QStringLiteral("accountAppSettings")),
            waitShown(QStringLiteral("settingTheme_1")),  everyControlNamed(QStringLiteral("settings"))};
}

const JourneyCase kUxJourneys[] = {
    {"PagesBelowTheTitleBar", pagesBelowTheTitleBar},           {"MenusFollowTheTheme", menusFollowTheTheme},
    {"TipsAndSheetsOnAWideWindow", tipsAndSheetsOnAWideWindow}, {"AroundTheAccountPages", aroundTheAccountPages},
    {"NamedOnTheSignInScreen", namedOnTheSignInScreen},         {"NamedInAChat", namedInAChat},
    {"NamedInAccountAndSettings", namedInAccountAndSettings},
};

INSTANTIATE_TEST_SUITE_P(Ux, JourneyTest, ::testing::ValuesIn(kUxJourneys), journeyName);

} // namespace
} // namespace pm::test::journey
