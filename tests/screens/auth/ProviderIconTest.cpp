// SPDX-License-Identifier: GPL-3.0-or-later
// The provider logo table and how the logos are drawn.
#include "screens/auth/external/ProviderIcon.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace pm;

namespace {

// Checks how provider ids are mapped to logos and how those logos are drawn. An id is normalised,
// looked up for an asset path and handed to render() together with a tint; the tests judge the
// resulting image by its opaque colours.
TEST(ProviderIconTest, IdsAreNormalisedBeforeTheLookup)
{
    // Blanks, hyphens, underscores and capitals vanish, and "微软" leaves nothing at all. The lookup
    // needs the whole normalised id: "google_oauth2" becomes "googleoauth2", which is not "google"
    // and has no logo.
    const struct {
        const char *id;
        const char *normalised;
        bool hasIcon;
    } cases[] = {
        {"github", "github", true},
        {" GitHub ", "github", true},
        {"git-hub", "github", true},
        {"Microsoft", "microsoft", true},
        {"discord", "discord", true},
        {"APPLE", "apple", true},
        {"google_oauth2", "googleoauth2", false},
        {"gitlab", "gitlab", false},
        {"微软", "", false},
        {"", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(provider_icon::normalizeId(QString::fromUtf8(c.id)), QString::fromUtf8(c.normalised));
        EXPECT_EQ(provider_icon::hasIcon(QString::fromUtf8(c.id)), c.hasIcon);
        EXPECT_EQ(provider_icon::assetPath(QString::fromUtf8(c.id)).isEmpty(), !c.hasIcon);
    }
}

// The colours a drawing uses where it is fully opaque.
QSet<QRgb> opaqueColours(const QImage &image)
{
    QSet<QRgb> colours;
    // In this format the colour values are not multiplied by alpha, so they can be compared
    // directly.
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb px = plain.pixel(x, y);
            // Smoothed edges are partly transparent and are left out; the mask then drops the
            // alpha byte.
            if (qAlpha(px) == 255)
                colours.insert(px & 0xFFFFFF);
        }
    }
    return colours;
}

TEST(ProviderIconTest, EveryLogoDrawsAndOnlyGoogleAndMicrosoftKeepTheirColours)
{
    const QColor tint(0x12, 0x34, 0x56);
    for (const char *id : {"github", "google", "apple", "microsoft", "discord"}) {
        SCOPED_TRACE(id);
        const QString provider = QString::fromLatin1(id);
        const QImage image = provider_icon::render(provider_icon::assetPath(provider),
                                                   provider_icon::keepsOwnColours(provider), tint, QSize(40, 40));
        ASSERT_FALSE(image.isNull());
        const QSet<QRgb> colours = opaqueColours(image);
        ASSERT_FALSE(colours.isEmpty()) << "nothing drawn";
        if (provider_icon::keepsOwnColours(provider)) {
            // At least four and not exactly four, since opaque blends may appear where two colours
            // meet.
            EXPECT_GE(colours.size(), 4) << "the logo's own four colours";
            EXPECT_FALSE(colours.contains(tint.rgb() & 0xFFFFFF));
        } else {
            // A tinted logo may show the tint and no other opaque colour.
            EXPECT_EQ(colours, QSet<QRgb>{tint.rgb() & 0xFFFFFF});
        }
    }
}

TEST(ProviderIconTest, AMissingOrBrokenAssetDrawsNothing)
{
    // Three separate causes give a null image: an empty path, a resource that does not exist and,
    // for a valid logo, an invalid size.
    EXPECT_TRUE(provider_icon::render({}, false, Qt::black, QSize(20, 20)).isNull());
    EXPECT_TRUE(provider_icon::render(QStringLiteral(":/no/such.svg"), false, Qt::black, QSize(20, 20)).isNull());
    EXPECT_TRUE(
        provider_icon::render(provider_icon::assetPath(QStringLiteral("github")), false, Qt::black, QSize()).isNull());
}

} // namespace
