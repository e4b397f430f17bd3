// SPDX-License-Identifier: GPL-3.0-or-later
#include "../../services/links/LinkTestSupport.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "platform/PreferencesChannel.h"
#include "services/api/PmApiClient.h"
#include "services/api/ServerEntry.h"
#include "services/transfer/MediaAddressRule.h"
#include "views/markdown/MarkdownImageState.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using namespace pm;

namespace {

// Checks when a markdown image may be shown, first on the state object alone and then in a message
// body with pictures served over loopback. Setting a source starts a decision that ends later as
// blocked or not, so a test waits for it before it reads the outcome. The trusted patterns and the
// blocking switch are set before the source, as the decision depends on them. In the view tests
// small HTTP servers stand in for the signed-in server and for other hosts, and count the requests
// they answer.
class MarkdownImageTest : public test::TrustTest {
protected:
    // False when the decision does not come before the wait's default limit, so callers assert on
    // it.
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
        // A new state for each case, so no decision or earlier load() carries over.
        MarkdownImageState state;
        state.setSource(QString::fromLatin1(c.source));
        ASSERT_TRUE(settle(state)) << c.source;
        // The two are opposites here because load() has not been called; after it a blocked image
        // shows as well.
        EXPECT_EQ(state.blocked(), c.blocked) << c.source;
        EXPECT_EQ(state.showsImage(), !c.blocked) << c.source;
    }

    MarkdownImageState state;
    state.setSource(QStringLiteral("https://elsewhere.test/a.png"));
    ASSERT_TRUE(settle(state));
    EXPECT_EQ(state.host(), QStringLiteral("elsewhere.test"));
    // Shows at once, with no new decision to wait for.
    state.load();
    EXPECT_TRUE(state.showsImage());
    // The same address changes nothing; another forgets the earlier "Load Image".
    state.setSource(QStringLiteral("https://elsewhere.test/a.png"));
    EXPECT_TRUE(state.showsImage());
    const QString tag = state.heroTag();
    state.setSource(QStringLiteral("https://other.test/b.png"));
    // Read before settling: the permission is dropped as soon as the source changes, so the new
    // address never inherits it.
    EXPECT_FALSE(state.loadAnyway());
    ASSERT_TRUE(settle(state));
    EXPECT_FALSE(state.showsImage());
    // The tag belongs to the state and stays the same through a change of source.
    EXPECT_EQ(state.heroTag(), tag);

    // A second view of one address has a tag of its own.
    MarkdownImageState twin;
    twin.setSource(QStringLiteral("https://elsewhere.test/a.png"));
    MarkdownImageState first;
    first.setSource(QStringLiteral("https://elsewhere.test/a.png"));
    // Two views of one address need different tags; what follows the final underscore tells them
    // apart.
    EXPECT_NE(twin.heroTag(), first.heroTag());
    EXPECT_TRUE(twin.heroTag().startsWith(QLatin1String("markdown-image-https://elsewhere.test/a.png_")));
}

TEST_F(MarkdownImageTest, WithBlockingOffEveryImageShows)
{
    // Switched off before the source is set, and no pattern is trusted here, so only the switch
    // can let this image through.
    ASSERT_TRUE(test::awaitVoid(settings().set(settings::domainTrustImageBlockEnabled.key.toString(), false)));
    MarkdownImageState state;
    state.setSource(QStringLiteral("https://elsewhere.test/a.png"));
    ASSERT_TRUE(settle(state));
    EXPECT_TRUE(state.showsImage());
}

TEST(MarkdownImagePaths, AHostlessPathIsPutOnTheServer)
{
    const QString base = QStringLiteral("http://127.0.0.1:8080");
    // Only a path with a single leading slash is joined to the server. In the second case the
    // first ".." removes "file" and the next has nothing left to remove, which leaves /etc/x.png.
    // A bare file name is refused as well.
    const struct {
        const char *source, *address;
    } cases[] = {
        {"/file/get_file/abc", "http://127.0.0.1:8080/file/get_file/abc"},
        {"/file/../../etc/x.png", "http://127.0.0.1:8080/etc/x.png"}, // dot segments stay on the server
        {"//elsewhere.test/a.png", ""},                               // a host of its own: not a path
        {"https://elsewhere.test/a.png", ""},
        {"file.png", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MarkdownImageState::serverAddressOf(QString::fromLatin1(c.source), base),
                  QString::fromLatin1(c.address))
            << c.source;
    // Without a server address there is nothing to join to, so the result is empty and not a bare
    // path.
    EXPECT_EQ(MarkdownImageState::serverAddressOf(QStringLiteral("/file/get_file/abc"), QString()), QString());
}

namespace {

/// The server's file path over loopback: one picture, and a count of the requests.
class FileServer {
public:
    explicit FileServer(const QHostAddress &address = QHostAddress::LocalHost)
    {
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(QColor(20, 160, 40));
        // The picture is encoded once, before the server listens, so m_png is complete when the
        // first request comes.
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
        // Port 0 lets the system pick a free port, so several servers can run side by side; port()
        // tells which one it was.
        m_server.listen(address, 0);
    }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] QString url(const QString &path) const
    {
        return QStringLiteral("http://%1:%2%3").arg(m_server.serverAddress().toString()).arg(port()).arg(path);
    }
    int asked = 0;

private:
    void serve(QTcpSocket *socket)
    {
        // A request may arrive in pieces. The buffer is shared with the handler below and lives as
        // long as that connection does.
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            // The blank line ends the headers. Until it has arrived nothing is counted or
            // answered.
            if (!request->contains("\r\n\r\n"))
                return;
            ++asked;
            // The path is not looked at: whatever is asked for gets the same picture with status
            // 200.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                          + QByteArray::number(m_png.size()) + "\r\nConnection: close\r\n\r\n" + m_png);
            // Closes only after the pending bytes are written, so the picture is not cut short.
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    QTcpServer m_server;
    QByteArray m_png;
};

/// Markdown images as a message body shows them, with the signed-in server on loopback.
class MarkdownImageViewTest : public test::TrustTest {
protected:
    // Declared before the harness and so destroyed after it: the server outlives the views that
    // load from it.
    FileServer files;
    test::QmlHarness harness{test::QmlHarness::Animations::Off};
    QString base;

    void SetUp() override
    {
        test::TrustTest::SetUp();
        ServerEntry entry;
        entry.displayName = QStringLiteral("loopback");
        entry.address = QStringLiteral("127.0.0.1");
        entry.apiPort = QString::number(files.port());
        auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
        ASSERT_NE(prefs, nullptr);
        ASSERT_TRUE(serverstore::save(prefs, {entry}, 0));
        // Read back through the client and compared below, which proves that the saved entry is in
        // use before any image depends on it.
        base = test::awaitTask(PmApiClient::instance().baseUrl(), 10'000).value_or(QString());
        ASSERT_EQ(base, QStringLiteral("http://127.0.0.1:%1").arg(files.port()));
        baseUrl.base = base;
        SessionContext session;
        session.baseUrl = base;
        // Tells the media rule which server is signed in; it needs the base address found above.
        MediaAddressRule::instance().attach(session);
    }
    void TearDown() override
    {
        // Detached before the base class tears down, the reverse of the order in SetUp.
        MediaAddressRule::instance().detach();
        test::TrustTest::TearDown();
    }
    bool load(const QString &text)
    {
        harness.view().resize(480, 1400);
        return harness.loadText(R"(
import QtQuick
import Pellmar
ThemeScope {
    id: root
    width: 480; height: 1400
    property string text
    MarkdownMessageBody { objectName: "body"; width: 460; text: root.text; selectable: true }
}
)",
                                {{QStringLiteral("text"), text}});
    }
    QList<QQuickItem *> images() { return harness.findAll(QStringLiteral("markdownImage")); }
    // Waits for exactly count images, each with its decision made. The items are looked up on each
    // poll, as they may not exist yet after loading.
    bool decided(int count)
    {
        return test::waitUntil(
            [&] {
                const QList<QQuickItem *> all = images();
                if (all.size() != count)
                    return false;
                for (QQuickItem *i : all) {
                    if (!i->property("imageState").value<MarkdownImageState *>()->decided())
                        return false;
                }
                return true;
            },
            10'000);
    }
    /// The picture of a markdown image is on screen, with no tap asked for.
    static bool drawn(QQuickItem *image)
    {
        QQuickItem *picture = test::findItem(image, QStringLiteral("sizedImagePicture"));
        QQuickItem *tap = test::findItem(image, QStringLiteral("sizedImageLoadButton"));
        // A picture item that is missing counts as not drawn, while a missing tap button is fine:
        // only a visible one means that the image still asks.
        return picture && picture->isVisible() && picture->property("status").toInt() == 1 /* Image.Ready */
            && !(tap && tap->isVisible());
    }
    static bool asksForATap(QQuickItem *image)
    {
        QQuickItem *tap = test::findItem(image, QStringLiteral("sizedImageLoadButton"));
        return tap && tap->isVisible();
    }
};

} // namespace

TEST_F(MarkdownImageViewTest, ServerPathsAndTrustedHostsShowAtOnceAnUntrustedOneAfterOneTap)
{
    // Two more hosts beside the server's on loopback: one of them trusted.
    FileServer trustedHost(QHostAddress(QStringLiteral("127.0.0.2")));
    FileServer otherHost(QHostAddress(QStringLiteral("127.0.0.3")));
    // Trust has to be in place before the body is loaded and its images decide.
    setTrusted(QStringLiteral("127.0.0.2"));
    const QString trusted = trustedHost.url(QStringLiteral("/pic.png"));
    const QString untrusted = otherHost.url(QStringLiteral("/pic.png"));
    ASSERT_TRUE(load(QStringLiteral("![a](/file/get_file/abc)\n\n![b](") + trusted + QStringLiteral(")\n\n![c](")
                     + untrusted + QStringLiteral(")")))
        << harness.errors().toStdString();
    ASSERT_TRUE(decided(3));
    // The images come in the order of the text: the server's path, the trusted host, the untrusted
    // one.
    const QList<QQuickItem *> shown = images();

    EXPECT_EQ(shown[0]->property("imageState").value<MarkdownImageState *>()->address(),
              base + QStringLiteral("/file/get_file/abc"));
    ASSERT_TRUE(test::waitUntil([&] { return drawn(shown[0]) && drawn(shown[1]); }, 20'000))
        << "the server's path and the trusted host show without a tap";

    // The untrusted one: the placeholder, and after its one "Load Image" the picture itself.
    QQuickItem *placeholder = test::findItem(shown[2], QStringLiteral("untrustedImagePlaceholder"));
    ASSERT_TRUE(placeholder && placeholder->isVisible());
    // Lets the scene come to rest first, so that the click lands on the button where it finally
    // stands.
    ASSERT_TRUE(harness.waitSettled());
    harness.click(test::findItem(shown[2], QStringLiteral("loadImageButton")));
    // Ends on either outcome, so a second request for a tap fails the check below at once instead
    // of running out the 20 seconds.
    ASSERT_TRUE(test::waitUntil([&] { return drawn(shown[2]) || asksForATap(shown[2]); }, 20'000));
    EXPECT_FALSE(asksForATap(shown[2])) << "no second tap";
    EXPECT_FALSE(placeholder->isVisible());
    // One request for each picture, 1 + 1 + 1: none of them was fetched twice on the way to the
    // screen.
    EXPECT_EQ(files.asked + trustedHost.asked + otherHost.asked, 3);
}

TEST_F(MarkdownImageViewTest, WithBlockingOffAnyHostShowsWithoutATap)
{
    ASSERT_TRUE(test::awaitVoid(settings().set(settings::domainTrustImageBlockEnabled.key.toString(), false)));
    // This address is neither the server's nor trusted, so with blocking on it would need a tap.
    FileServer otherHost(QHostAddress(QStringLiteral("127.0.0.3")));
    ASSERT_TRUE(load(QStringLiteral("![c](") + otherHost.url(QStringLiteral("/pic.png")) + QStringLiteral(")")))
        << harness.errors().toStdString();
    ASSERT_TRUE(decided(1));
    ASSERT_TRUE(test::waitUntil([&] { return drawn(images()[0]) || asksForATap(images()[0]); }, 20'000));
    EXPECT_TRUE(drawn(images()[0]));
}
