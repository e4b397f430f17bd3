// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/LauncherChannels.h"
#include "platform/PlatformRegistry.h"

#include <QDesktopServices>
#include <QFile>

using namespace pm;
using namespace pm::platform;

/// Stands in for the desktop's handlers so no test opens a real browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in the order of the calls, so tests can compare the whole list and notice a missing or
    // repeated launch.
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this method by its name, so it must stay a slot called open that
    // takes a QUrl.
    void open(const QUrl &url) { opened << url; }
};

class LauncherTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Handlers are set for the whole process and by scheme; an address with a scheme outside
        // this list would still go to the desktop.
        for (const char *scheme : {"https", "http", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_catcher, "open");
    }
    void TearDown() override
    {
        // The registration outlives a single test but m_catcher does not, so the handlers are
        // taken out here. The list has to match the one in SetUp().
        for (const char *scheme : {"https", "http", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        AppTest::TearDown();
    }
    UrlCatcher m_catcher;
};

TEST_F(LauncherTest, AbsoluteAddressesGoToTheSystemHandler)
{
    auto *launcher = channel<UrlLauncherChannel>(names::kUrlLauncher);
    ASSERT_NE(launcher, nullptr);
    const QUrl web(QStringLiteral("https://example.test/a?b=1"));
    const QUrl mail(QStringLiteral("mailto:someone@example.test"));
    EXPECT_TRUE(launcher->launch(web, LaunchMode::ExternalApplication));
    EXPECT_TRUE(launcher->launch(mail));
    EXPECT_EQ(m_catcher.opened, (QList<QUrl>{web, mail}));
}

TEST_F(LauncherTest, RelativeOrEmptyAddressesAreRefused)
{
    auto *launcher = channel<UrlLauncherChannel>(names::kUrlLauncher);
    // Three addresses without a scheme: an empty one, text that parses as a relative path, and one
    // with a host but no scheme.
    for (const QUrl &url : {QUrl(), QUrl(QStringLiteral("example.test/path")), QUrl(QStringLiteral("//host/x"))}) {
        EXPECT_FALSE(launcher->canLaunch(url)) << url.toString().toStdString();
        EXPECT_FALSE(launcher->launch(url)) << url.toString().toStdString();
    }
    EXPECT_TRUE(m_catcher.opened.isEmpty());
}

TEST_F(LauncherTest, OpenFileHandsExistingFilesToTheSystemOnly)
{
    auto *opener = channel<OpenFileChannel>(names::kOpenFile);
    ASSERT_NE(opener, nullptr);
    const QString path = homePath() + QStringLiteral("/messages_x_1.sqlite3");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    EXPECT_EQ(opener->open(path), OpenFileResult::Done);
    ASSERT_EQ(m_catcher.opened.size(), 1);
    // The path reaches the handler as a file URL, which is why SetUp() catches the file scheme
    // too.
    EXPECT_EQ(m_catcher.opened.first(), QUrl::fromLocalFile(path));

    EXPECT_EQ(opener->open(homePath() + QStringLiteral("/missing.txt")), OpenFileResult::FileNotFound);
    EXPECT_EQ(opener->open(QString()), OpenFileResult::FileNotFound);
    // Still the one entry from the first open: neither failed call reached the handler.
    EXPECT_EQ(m_catcher.opened.size(), 1);
}

#include "LauncherTest.moc"
