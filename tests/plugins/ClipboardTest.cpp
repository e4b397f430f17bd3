// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/ClipboardChannel.h"
#include "platform/PlatformRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>

using namespace pm;
using namespace pm::platform;

// Checks that text, raw formats, URLs and images written through the clipboard channel can be read
// back, and that dropped data is read into the same structure. The clipboard is shared by the
// whole process, so each test that reads it first writes or clears it and doesn't rely on what an
// earlier test left.
class ClipboardTest : public test::AppTest {
protected:
    ClipboardChannel *clip() { return channel<ClipboardChannel>(names::kClipboard); }
};

TEST_F(ClipboardTest, TextGoesToTheSystemClipboardAndBack)
{
    ASSERT_NE(clip(), nullptr);
    ASSERT_TRUE(clip()->isAvailable());
    // The spy must be in place before the write, as the signal may come during setText(). Only a
    // lower bound is checked later, so several signals for one write pass.
    QSignalSpy changed(clip(), &ClipboardChannel::changed);
    const QString text = QStringLiteral("复制 the line\nand 2nd");
    EXPECT_TRUE(clip()->setText(text));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    EXPECT_EQ(clip()->text(), text);
    EXPECT_GE(changed.count(), 1);
}

TEST_F(ClipboardTest, EmptyClipboardHasNoText)
{
    QGuiApplication::clipboard()->clear();
    // An empty clipboard gives no value at all, which callers can tell from an empty string.
    EXPECT_FALSE(clip()->text().has_value());
    EXPECT_TRUE(clip()->content().isEmpty());
}

TEST_F(ClipboardTest, ContentReadsEveryFormatUrlsAndImages)
{
    const QByteArray html("<b>hi</b>");
    // The length is given explicitly: one byte for the escape, which ends at the P, and eight for
    // "PNG fake".
    const QByteArray png("\x89PNG fake", 9);
    ASSERT_TRUE(clip()->setParts({{QStringLiteral("text/html"), html}, {QStringLiteral("image/x-test"), png}}));
    ClipboardContent content = clip()->content();
    ASSERT_EQ(content.parts.size(), 2);
    EXPECT_EQ(content.parts.at(0).mimeType, QStringLiteral("text/html"));
    EXPECT_EQ(content.parts.at(0).data, html);
    EXPECT_EQ(content.parts.at(1).data, png);

    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.png")),
                           QUrl(QStringLiteral("https://x.test/"))};
    ASSERT_TRUE(clip()->setUrls(urls));
    EXPECT_EQ(clip()->content().urls, urls);

    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(clip()->setImage(image));
    content = clip()->content();
    ASSERT_FALSE(content.image.isNull());
    // Only the size is compared, so a change of pixel format on the way doesn't matter.
    EXPECT_EQ(content.image.size(), QSize(8, 4));
}

TEST_F(ClipboardTest, DroppedDataReadsLikeTheClipboard)
{
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/dropped.txt"))});
    drop.setData(QStringLiteral("application/octet-stream"), QByteArray("raw"));
    const ClipboardContent content = clip()->contentOf(drop);
    ASSERT_EQ(content.urls.size(), 1);
    EXPECT_EQ(content.urls.first().toLocalFile(), QStringLiteral("/tmp/dropped.txt"));
    bool sawRaw = false;
    // Searched by type because the URLs may add a part of their own, so neither the number nor the
    // order of parts is fixed.
    for (const MimePart &p : content.parts)
        sawRaw = sawRaw || (p.mimeType == QStringLiteral("application/octet-stream") && p.data == "raw");
    EXPECT_TRUE(sawRaw);
}
