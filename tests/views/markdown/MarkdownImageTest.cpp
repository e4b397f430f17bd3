// SPDX-License-Identifier: GPL-3.0-or-later
#include "../../services/links/LinkTestSupport.h"
#include "views/markdown/MarkdownImageState.h"

#include <QSignalSpy>

using namespace pm;

namespace {

class MarkdownImageTest : public test::TrustTest {
protected:
    bool settle(MarkdownImageState &state)
    {
        return test::waitUntil([&] { return state.decided(); });
    }
};

} // namespace

TEST_F(MarkdownImageTest, TrustedSourcesShowAtOnceOthersWaitForLoadImage)
{
    setTrusted(QStringLiteral("*.trusted.test/*"));
    const struct {
        const char *source;
        bool blocked;
    } cases[] = {
        {"https://server.test/file/get_file/abc", false}, // the server's own host
        {"https://cdn.trusted.test/a.png", false},        // a trusted pattern
        {"/file/get_file/abc", false},                    // no host: on the server
        {"https://elsewhere.test/a.png", true},
    };
    for (const auto &c : cases) {
        MarkdownImageState state;
        state.setSource(QString::fromLatin1(c.source));
        ASSERT_TRUE(settle(state)) << c.source;
        EXPECT_EQ(state.blocked(), c.blocked) << c.source;
        EXPECT_EQ(state.showsImage(), !c.blocked) << c.source;
    }

    MarkdownImageState state;
    state.setSource(QStringLiteral("https://elsewhere.test/a.png"));
    ASSERT_TRUE(settle(state));
    EXPECT_EQ(state.host(), QStringLiteral("elsewhere.test"));
    state.load();
    EXPECT_TRUE(state.showsImage());
    // The same address changes nothing; another forgets the earlier "Load Image".
    state.setSource(QStringLiteral("https://elsewhere.test/a.png"));
    EXPECT_TRUE(state.showsImage());
    const QString tag = state.heroTag();
    state.setSource(QStringLiteral("https://other.test/b.png"));
    EXPECT_FALSE(state.loadAnyway());
    ASSERT_TRUE(settle(state));
    EXPECT_FALSE(state.showsImage());
    EXPECT_EQ(state.heroTag(), tag);

    // A second view of one address has a tag of its own.
    MarkdownImageState twin;
    twin.setSource(QStringLiteral("https://elsewhere.test/a.png"));
    MarkdownImageState first;
    first.setSource(QStringLiteral("https://elsewhere.test/a.png"));
    EXPECT_NE(twin.heroTag(), first.heroTag());
    EXPECT_TRUE(twin.heroTag().startsWith(QLatin1String("markdown-image-https://elsewhere.test/a.png_")));
}

TEST_F(MarkdownImageTest, WithBlockingOffEveryImageShows)
{
    ASSERT_TRUE(test::awaitVoid(settings().set(settings::domainTrustImageBlockEnabled.key.toString(), false)));
    MarkdownImageState state;
    state.setSource(QStringLiteral("https://elsewhere.test/a.png"));
    ASSERT_TRUE(settle(state));
    EXPECT_TRUE(state.showsImage());
}
