// SPDX-License-Identifier: GPL-3.0-or-later
// The default images: the preview addresses with their cache-buster, the upload through the file
// picker to the fake server, one upload at a time, and the trust rules for other sites.
#include "AdminFixture.h"
#include "QmlHarness.h"
#include "core/Clock.h"
#include "screens/admin/assets/DefaultAssetsState.h"

#include <QCoro/QCoroTimer>

using namespace pm;
using namespace pm::test;

namespace {

// Drives DefaultAssetsState from the preview address helper up to the QML page. Most cases sign
// in, build the state on its live ports with the image check replaced, await loadNow and then
// await uploadNow. The bytes travel from the scripted picker to the fake server's desk, and the
// case compares both ends. The cache-buster links the slots: a successful upload changes it, so
// the preview addresses of untouched slots change as well. loadNow has to finish before previews
// are read, since they are built from the server info.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("rest of the picture");

// The content is handed over in bytes, so no file has to exist at path. size is taken from kPng to
// keep the two in step.
platform::PickedFile pickedPng()
{
    platform::PickedFile f;
    f.path = QStringLiteral("/tmp/logo.png");
    f.name = QStringLiteral("logo.png");
    f.size = kPng.size();
    f.bytes = kPng;
    return f;
}

// The image check captures this fixture to write to `checked`, so a state must not outlive the
// test that made it.
class DefaultAssetsTest : public AdminTest {
protected:
    std::unique_ptr<DefaultAssetsState> makeState(std::function<void(DefaultAssetsPorts &)> adjust = {})
    {
        // The picker and the upload stay live, so a case covers the platform channel and the HTTP
        // call unless it replaces them through adjust.
        DefaultAssetsPorts ports = DefaultAssetsPorts::live();
        // An address that contains "untrusted" is blocked and others pass. The log lets a case
        // count how many addresses were put to the check.
        ports.blocksImage = [this](QString url) -> QCoro::Task<bool> {
            checked.append(url);
            const bool blocked = url.contains(QLatin1String("untrusted"));
            co_return blocked;
        };
        // Runs after the default replacement, so a case can override that one too. An empty
        // std::function throws when called, hence the test.
        if (adjust)
            adjust(ports);
        return std::make_unique<DefaultAssetsState>(std::move(ports));
    }
    QStringList checked;
};

} // namespace

TEST(DefaultAssetPreviews, AServerPathGetsTheBaseAndEveryAddressItsCacheBuster)
{
    const QString base = QStringLiteral("http://127.0.0.1:7001");
    struct Case {
        const char *entry;
        std::optional<QString> expected;
    };
    // A server path is joined to the base and gets ?v=123. A full address keeps its host and its
    // size=2, while its old v=9 is replaced and not joined by a second v. Empty and blank entries
    // give no address, where plain joining would give the bare base.
    const Case cases[] = {
        {"/avatar/default/logo", QStringLiteral("http://127.0.0.1:7001/avatar/default/logo?v=123")},
        {"https://cdn.example.com/a/logo.png?size=2&v=9",
         QStringLiteral("https://cdn.example.com/a/logo.png?size=2&v=123")},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(defaultAssetPreviewUrl(QString::fromUtf8(c.entry), base, QStringLiteral("123")), c.expected)
            << c.entry;
    // Without a base a server path cannot be made absolute, so there is no preview at all.
    EXPECT_EQ(defaultAssetPreviewUrl(QStringLiteral("/x"), std::nullopt, QStringLiteral("1")), std::nullopt);
}

TEST_F(DefaultAssetsTest, AnUploadReachesTheServerAndRenewsEveryPreview)
{
    signIn(Role::admin);
    // Set before loadNow, which reads it. The three entries cover a server path, a blocked site
    // and an allowed site; logo is left out so that it starts without a preview.
    server->info()["default_asset_urls"] = {{"forum", "/avatar/get_default/forum"},
                                            {"group", "https://untrusted.example.net/g.png"},
                                            {"user", "https://cdn.example.com/u.png"}};
    auto assets = makeState();
    ASSERT_TRUE(awaitVoid(assets->loadNow(false), 15'000));
    ASSERT_TRUE(assets->infoLoaded());
    EXPECT_EQ(assets->previewOf("logo"), std::nullopt);
    const std::optional<QString> forumBefore = assets->previewOf("forum");
    ASSERT_TRUE(forumBefore);
    EXPECT_TRUE(forumBefore->endsWith(QStringLiteral("/avatar/get_default/forum?v=") + assets->cacheBuster()));
    EXPECT_EQ(assets->previewOf("group"), std::nullopt); // the trust rules block that site
    EXPECT_TRUE(assets->previewOf("user").has_value());
    // Three entries but two checks: the addresses on other sites are put to the check, the
    // server's own path is not.
    EXPECT_EQ(checked.size(), 2);

    picker->next = QList<platform::PickedFile>{pickedPng()};
    // Taken before the upload, because the comparison below needs the old value.
    const QString before = assets->cacheBuster();
    ASSERT_TRUE(awaitVoid(assets->uploadNow("logo"), 20'000));
    // Shows that the live port asks the system picker for PNG files.
    EXPECT_EQ(picker->asked.last().extensions, QStringList{"png"});
    EXPECT_EQ(desk().images.value("logo"), kPng);
    EXPECT_EQ(lastBody(QStringLiteral("/avatar/upload_default_avatar"))["type"], "logo");
    EXPECT_EQ(snackbar(), QStringLiteral("Updated Server Logo."));
    // With an unchanged address an image cache could go on showing the old picture.
    EXPECT_NE(assets->cacheBuster(), before);
    // logo had no preview before, so the state has also picked up the address of the new image.
    // forum was not uploaded, yet it carries the same new cache-buster.
    EXPECT_TRUE(assets->previewOf("logo").value_or(QString()).endsWith(QStringLiteral("?v=") + assets->cacheBuster()));
    EXPECT_TRUE(assets->previewOf("forum").value_or(QString()).endsWith(QStringLiteral("?v=") + assets->cacheBuster()));
    EXPECT_TRUE(assets->uploadingSlot().isEmpty());
}

TEST_F(DefaultAssetsTest, CancellingThePickerOrARefusalChangesNothingButTheMessage)
{
    signIn(Role::root);
    auto assets = makeState();
    ASSERT_TRUE(awaitVoid(assets->loadNow(false), 15'000));
    server->clearLog();
    // No value means cancelled, which is silent: no request and no message.
    picker->next = std::nullopt;
    ASSERT_TRUE(awaitVoid(assets->uploadNow("user"), 10'000));
    EXPECT_TRUE(adminCalls().isEmpty());
    EXPECT_TRUE(snackbar().isEmpty());
    picker->next = QList<platform::PickedFile>{pickedPng()};
    // The desk refuses the next call to this path, so the request is sent but no image is stored.
    desk().refuseNext << QStringLiteral("/avatar/upload_default_avatar");
    ASSERT_TRUE(awaitVoid(assets->uploadNow("user"), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to update Default User Avatar."));
    EXPECT_TRUE(desk().images.isEmpty());
}

// Replaces both the picker and the upload, so the case itself decides how long the first upload
// lasts.
TEST_F(DefaultAssetsTest, WhileOneSlotUploadsTheOthersDoNothing)
{
    signIn(Role::admin);
    bool held = true;
    int uploads = 0;
    auto assets = makeState([&](DefaultAssetsPorts &p) {
        p.pickPng = []() -> QCoro::Task<std::optional<QByteArray>> { co_return kPng; };
        p.upload = [&](qint64, QString, QString, QByteArray) -> QCoro::Task<bool> {
            ++uploads;
            // Each sleep returns to the event loop, so the logo slot stays taken while the test
            // carries on.
            while (held)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return true;
        };
    });
    ASSERT_TRUE(awaitVoid(assets->loadNow(false), 15'000));
    // Started but not awaited. The task is kept so that it can be awaited once the upload is
    // released.
    QCoro::Task<void> logo = assets->uploadNow("logo");
    ASSERT_TRUE(waitUntil([&] { return assets->uploadingSlot() == QLatin1String("logo"); }));
    // Ends at once because logo holds the slot; the counter staying at 1 shows that no second
    // upload began.
    ASSERT_TRUE(awaitVoid(assets->uploadNow("group")));
    EXPECT_EQ(uploads, 1);
    // Must come before the await, or the upload would sleep on until the 20 second limit.
    held = false;
    ASSERT_TRUE(awaitVoid(std::move(logo), 20'000));
    EXPECT_TRUE(assets->uploadingSlot().isEmpty());
}

TEST_F(DefaultAssetsTest, ThePageShowsFourSlotsAndSaysWhereThereIsNoPreview)
{
    signIn(Role::admin);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
DefaultAssetsScreen { width: 640; height: 900 }
)")) << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("defaultAssetSlot_group")) != nullptr; }, 15'000));
    // This case gives logo no address, so its slot shows the notice in place of a picture.
    EXPECT_TRUE(h.findVisible(QStringLiteral("defaultAssetUnavailable_logo")));
    EXPECT_EQ(h.find(QStringLiteral("defaultAssetUnavailable_logo"))->property("text"),
              QStringLiteral("Preview unavailable"));
}

TEST_F(DefaultAssetsTest, AUserGetsTheNoAccessPage)
{
    signIn(Role::user);
    auto assets = makeState();
    EXPECT_FALSE(assets->canUse());
    // The load still completes for a user, leaving neither info nor a loading flag that would keep
    // the page waiting.
    ASSERT_TRUE(awaitVoid(assets->loadNow(true), 10'000));
    EXPECT_FALSE(assets->infoLoaded());
    EXPECT_FALSE(assets->loading());
}
