// SPDX-License-Identifier: GPL-3.0-or-later
// The attachments panel of posts and tickets: open or collapsed by the count, the kinds, the
// strip's images with their gallery, and the dots of the strip in a window.
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "services/media/ImageGallery.h"
#include "views/file/AttachmentsPanelState.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>

namespace pm::test {
namespace {

// Feeds lists of attachment maps to the panel's state and, in the last test, to the QML panel
// itself. From a list the state derives the counts by kind, the models for images and files, the
// gallery and whether the panel is open. The user's toggle outlives a new list, so the order of
// lists and toggles matters, above all in the QML test, which passes all its cases through one
// panel.
QVariantMap attachment(const QString &name, const QString &mime = {})
{
    // The hash is the name with h_ in front, so a gallery entry can be traced to its file: y.webp
    // has h_y.webp. Without a MIME type the key is left out, and the kind has to come from the
    // file name's ending.
    QVariantMap map{{"hash", QStringLiteral("h_") + name}, {"file_name", name}, {"size", 100}};
    if (!mime.isEmpty())
        map.insert("mime_type", mime);
    return map;
}

QVariantList images(int n)
{
    // The names run from p0.png to p(n-1).png, so no two images share a name or a hash.
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out << attachment(QStringLiteral("p%1.png").arg(i));
    return out;
}

class AttachmentsPanelTest : public AppTest {};

TEST_F(AttachmentsPanelTest, ThreeOpenExpandedFourCollapsedAndTheFirstTapFlipsWhatIsShown)
{
    AttachmentsPanelState panel;
    // The testers check the models' signals and indexes at every change and abort on a violation,
    // so each new list below also tests the models' bookkeeping.
    QAbstractItemModelTester imagesTester(panel.images(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester filesTester(panel.files(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    panel.setAttachments({attachment("a.png"), attachment("b.mp4"), attachment("c.zip")});
    EXPECT_TRUE(panel.expanded());
    EXPECT_EQ(panel.toggleText(), QStringLiteral("Collapse"));

    // The fourth attachment tips the panel into collapsed, and the button then carries the total
    // count. The image is a.png, the video b.mp4, and c.zip and d.bin are the others; the files
    // model holds the last three.
    panel.setAttachments({attachment("a.png"), attachment("b.mp4"), attachment("c.zip"), attachment("d.bin")});
    EXPECT_FALSE(panel.expanded());
    EXPECT_EQ(panel.toggleText(), QStringLiteral("Expand (4)"));
    EXPECT_EQ(panel.imageCount(), 1);
    EXPECT_EQ(panel.videoCount(), 1);
    EXPECT_EQ(panel.otherCount(), 2);
    EXPECT_EQ(panel.files()->count(), 3) << "videos are cards too";

    panel.toggle();
    EXPECT_TRUE(panel.expanded());
    // Six attachments would start collapsed by their count, so staying open proves that the toggle
    // above outranks the count.
    panel.setAttachments(images(6));
    EXPECT_TRUE(panel.expanded()) << "a new list keeps the user's choice";
    panel.toggle();
    EXPECT_FALSE(panel.expanded());
}

TEST_F(AttachmentsPanelTest, OnlyVideosGiveNoStripAndTheGalleryCarriesTheHashes)
{
    AttachmentsPanelState panel;
    // The second name has no ending, so its MIME type alone makes it a video.
    panel.setAttachments({attachment("a.mp4"), attachment("b", "video/webm")});
    EXPECT_EQ(panel.images()->count(), 0);
    EXPECT_EQ(panel.videoCount(), 2);
    EXPECT_EQ(panel.otherCount(), 0);

    panel.setAttachments({attachment("x.jpg"), attachment("doc.txt"), attachment("y.webp")});
    // The gallery holds images only: doc.txt is skipped, so index 1 is y.webp, the third
    // attachment.
    const GalleryImageList gallery = panel.gallery().value<GalleryImageList>();
    ASSERT_EQ(gallery.size(), 2);
    EXPECT_EQ(gallery.at(1).media.path, QStringLiteral("h_y.webp"));
    EXPECT_EQ(gallery.at(1).media.fileHash, QStringLiteral("h_y.webp"));
    EXPECT_EQ(gallery.at(1).media.fileName, QStringLiteral("y.webp"));
    // The entry points at the picture by its hash and carries no bytes of its own.
    EXPECT_FALSE(gallery.at(1).bytes.has_value());
}

TEST_F(AttachmentsPanelTest, DotsForTwoToEightImagesOnlyAndTheStripIs240High)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
Item {
    width: 600
    height: 900
    property alias list: panel.attachments
    AttachmentsPanel { id: panel; objectName: "panel"; width: parent.width }
}
)")) << h.errors().toStdString();
    struct Case {
        int images;
        bool dots;
    };
    // Tests both ends of the range and their outer neighbours: 2 and 8 show dots, 1 and 9 do not.
    for (const Case c : {Case{1, false}, Case{2, true}, Case{8, true}, Case{9, false}}) {
        h.root()->setProperty("list", images(c.images));
        auto *panel = h.find(QStringLiteral("panel"));
        // More than three open collapsed: open them.
        if (c.images > 3)
            h.click(h.find(QStringLiteral("attachmentsToggle")));
        ASSERT_TRUE(h.waitFrames());
        QQuickItem *dots = h.find(QStringLiteral("pageIndicatorDots"));
        ASSERT_NE(dots, nullptr);
        EXPECT_EQ(dots->isVisible(), c.dots) << c.images << " images";
        // The height is the same for one image as for nine, so the strip does not jump when the
        // list changes.
        EXPECT_EQ(h.find(QStringLiteral("imageStripPager"))->height(), 240);
        // Closes the panel again because the choice carries over to the next list. Left open after
        // 8 images, the panel would be closed by the click meant to open it for 9, and its strip
        // could not be measured.
        if (c.images > 3)
            h.click(h.find(QStringLiteral("attachmentsToggle")));
        (void)panel;
    }
    h.root()->setProperty("list", QVariantList{attachment("a.png"), attachment("b.zip"), attachment("c.txt")});
    h.click(h.find(QStringLiteral("attachmentsToggle"))); // the last list left it collapsed
    ASSERT_TRUE(h.waitSettled());
    const QString png = QDir(buildDir()).filePath(QStringLiteral("screenshots/attachments_panel.png"));
    // Creates the folder if this test is the first to write there.
    QDir().mkpath(QFileInfo(png).path());
    EXPECT_FALSE(h.grab(png).isEmpty());
}

} // namespace
} // namespace pm::test
