// SPDX-License-Identifier: GPL-3.0-or-later
// A sample markdown body in light and dark, saved to <build>/screenshots for a look.
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "services/settings/SettingsStore.h"
#include "shell/theme/AppTheme.h"
#include "views/markdown/MarkdownBodyState.h"

#include <QDir>
#include <QQuickItem>

using namespace pm;

namespace {

// Loads one markdown body into a QML window under each theme in turn, grabs it to a PNG and keeps
// the lightness of one background pixel per grab for a comparison at the end. Settings are loaded
// before the theme is set, and the theme has to reach AppTheme before the harness is built.
const char *kSample =
    "## Release notes\n\nHi @alice, see ==the highlight== and a =!secret!= with $e^{i\\pi}+1=0$.\n\n"
    "- [x] done\n- [ ] to do\n\n> a quote with `inline code`\n\n"
    "```cpp\nint main() { return 42; } // answer\n```\n\n| col | value |\n|:--|--:|\n| **a** | 1 |\n\n"
    "$$\\sum_{k=1}^n k = \\frac{n(n+1)}{2}$$\n\n---\n\n[a link](https://example.test) ~~struck~~";

class MarkdownScreenshotTest : public test::AppTest {};

} // namespace

TEST_F(MarkdownScreenshotTest, SampleBodyInLightAndDark)
{
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    const QString dir = test::buildDir() + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    // Indexed by the loop's bool: false (light) is slot 0, true (dark) is slot 1.
    int lightness[2] = {0, 0};
    for (bool dark : {false, true}) {
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(QStringLiteral("theme"), dark ? "dark" : "light")));
        processEvents();
        ASSERT_EQ(AppTheme::instance().dark(), dark);
        test::QmlHarness harness(test::QmlHarness::Animations::Off);
        harness.view().resize(520, 760);
        // Backslashes are doubled before newlines become \n. In the other order the backslash of
        // each new \n would be doubled too, and the body would show a literal \n. Double quotes
        // are not escaped, so the sample must not hold one.
        ASSERT_TRUE(
            harness.loadText(QByteArray("import QtQuick\nimport Pellmar\nThemeScope {\nwidth: 520; height: 760\n"
                                        "MarkdownMessageBody { objectName: \"body\"; x: 10; y: 10; width: 500;"
                                        " selectable: true; text: ")
                             + QByteArray("\"") + QByteArray(kSample).replace("\\", "\\\\").replace("\n", "\\n")
                             + QByteArray("\" }\n}\n")))
            << harness.errors().toStdString();
        auto *state = harness.find(QStringLiteral("body"))->property("bodyState").value<MarkdownBodyState *>();
        ASSERT_NE(state, nullptr);
        // Formulas and highlighting come from the workers: wait until every one is in.
        ASSERT_TRUE(test::waitUntil([&] { return !state->model().pendingFormulas && !state->model().pendingHighlight; },
                                    60'000));
        ASSERT_TRUE(harness.waitSettled());
        const QString path = QStringLiteral("%1/markdown-body-%2.png").arg(dir, dark ? "dark" : "light");
        ASSERT_FALSE(harness.grab(path).isEmpty()) << path.toStdString();
        const QImage image(path);
        // The body starts at x = 10, so the pixel at x = 2 near the bottom edge shows the
        // background and no text.
        lightness[dark] = QColor(image.pixel(2, image.height() - 2)).lightness();
    }
    EXPECT_GT(lightness[0], lightness[1]);
}
