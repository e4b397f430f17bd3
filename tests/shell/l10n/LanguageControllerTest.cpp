// SPDX-License-Identifier: GPL-3.0-or-later
// A change of the language setting reaches the open window: the root state's language, the pages
// built by the router, texts of the shared views and Qt's own texts.
#include "shell/l10n/LanguageController.h"
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/settings/SettingsStore.h"
#include "shell/root/ClientAppState.h"

#include <QCoreApplication>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>

using namespace pm;

// Follows a change of language from the settings store to what a loaded QML scene shows. The
// fixture loads the settings and insists that Qt's own catalogue files are installed. The main
// test attaches LanguageController to the QML engine, loads one scene that mixes a routed page
// with views that stay, and walks a table of languages. For each row it stores the setting, lets
// events run and compares texts from C++, from Qt and from the items.
TEST(LanguageCatalogues, ClassicalChineseUsesTheSimplifiedChineseQtTexts)
{
    EXPECT_EQ(LanguageController::qtCatalogues(QStringLiteral("zh")),
              (QStringList{"qtbase_zh_CN", "qtdeclarative_zh_CN"}));
    EXPECT_EQ(LanguageController::qtCatalogues(QStringLiteral("och")),
              LanguageController::qtCatalogues(QStringLiteral("zh")));
    // Qt's source texts are English already, so there is nothing to load.
    EXPECT_TRUE(LanguageController::qtCatalogues(QStringLiteral("en")).isEmpty());
}

class LanguageControllerTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
        // Qt's translations come from Debian's qt6-translations-l10n.
        ASSERT_TRUE(QFile::exists(LanguageController::translationsDir() + QStringLiteral("/qtbase_zh_CN.qm")))
            << "Qt's translations are missing from " << LanguageController::translationsDir().toStdString()
            << " (package qt6-translations-l10n)";
    }
    // Goes through the store alone and never calls LanguageController, so a text that changes
    // proves that the controller heard of it. Gives false when the write does not complete.
    static bool setLanguage(const char *language)
    {
        return test::awaitVoid(
            SettingsStore::instance().set(QStringLiteral("language"), QString::fromLatin1(language)));
    }
};

TEST_F(LanguageControllerTest, ASettingChangeReachesTheOpenWindow)
{
    // The active language belongs to a singleton, so the test sets its starting point instead of
    // relying on what ran before.
    L10n::instance().setActive(&AppLocalizationsEn::instance());
    // Declared before the harness, so it is destroyed after the view whose bindings use it.
    root::ClientAppState state({false, false, false, false}, nullptr, nullptr);
    test::QmlHarness h;
    LanguageController::instance().attach(h.view().engine());
    // Must be set before loadText, as the scene reads appState.router while it is being created.
    h.view().engine()->rootContext()->setContextProperty(QStringLiteral("appState"), &state);
    // okText uses a text from Qt's own catalogues. Its binding runs again when the engine
    // retranslates, so it shows whether that happened.
    ASSERT_TRUE(h.loadText(R"(import QtQuick
import Pellmar
Item {
    readonly property string okText: qsTranslate("QPlatformTheme", "OK")
    RouterView { anchors.fill: parent; router: appState.router }
    LoadMoreFooter { y: 700; width: 300; loading: false; hasMore: false }
    // Views that stay built while the language changes: their texts rebind.
    HomeDashboard { x: 920; width: 300; router: appState.router }
    UnlockScreen { x: 920; y: 300; width: 300; height: 400 }
})")) << h.errors().toStdString();
    ASSERT_EQ(state.router()->location(), QStringLiteral("/login"));

    // The value to store, the language that L10n must then report, and the texts expected in that
    // language as UTF-8.
    struct Case {
        const char *setting, *language, *ok, *noMore, *login, *nothingPending, *locked, *retry;
    };
    const Case cases[] = {
        {"zh", "zh", "确定", "没有更多了", "登录", "没有待处理的通知", "Pellmar 已锁定", "重试"},
        {"och", "och", "确定", "無復更多", "登入", "沒有待處理的通知", "Pellmar 已鎖", "重試"},
        {"en", "en", "OK", "No more", "Login", "Nothing needs your attention", "Pellmar is locked", "Retry"},
    };
    // Both items are looked up once, before the first change, so that the loop can tell a text
    // that was rebound from a view that was built anew.
    QQuickItem *const nothingPending = h.findVisible(QStringLiteral("dashboardEmptyTitle"));
    QQuickItem *const unlockTitle = h.findVisible(QStringLiteral("unlockTitle"));
    ASSERT_NE(nothingPending, nullptr);
    ASSERT_NE(unlockTitle, nullptr);
    for (const Case &c : cases) {
        ASSERT_TRUE(setLanguage(c.setting));
        processEvents();
        EXPECT_EQ(L10n::instance().language(), QLatin1String(c.language)) << c.setting;
        EXPECT_EQ(state.retryText(), QString::fromUtf8(c.retry)) << c.setting;
        EXPECT_EQ(h.root()->property("okText").toString(), QString::fromUtf8(c.ok)) << c.setting;
        // The same text asked for directly from C++. This shows that the translator is installed,
        // while okText shows that the QML binding ran again.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QString::fromUtf8(c.ok)) << c.setting;
        QQuickItem *end = h.findVisible(QStringLiteral("loadMoreEnd"));
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->property("text").toString(), QString::fromUtf8(c.noMore)) << c.setting;
        // The same items as before, showing the new language.
        EXPECT_EQ(h.findVisible(QStringLiteral("dashboardEmptyTitle")), nothingPending) << c.setting;
        EXPECT_EQ(nothingPending->property("text").toString(), QString::fromUtf8(c.nothingPending)) << c.setting;
        EXPECT_EQ(unlockTitle->property("text").toString(), QString::fromUtf8(c.locked)) << c.setting;
        // The routed page is built again in the new language.
        EXPECT_TRUE(test::waitUntil([&] {
            // The button can be missing for a moment while the page is replaced, so null counts as
            // not yet and the wait goes on.
            QQuickItem *button = h.findVisible(QStringLiteral("loginButton"));
            return button && button->property("text").toString() == QString::fromUtf8(c.login);
        })) << c.setting;
    }
    // The table ends with English, which needs no catalogues, so those loaded for the two Chinese
    // rows must be gone again.
    EXPECT_TRUE(LanguageController::instance().loadedCatalogues().isEmpty());
}
