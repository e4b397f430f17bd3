// SPDX-License-Identifier: GPL-3.0-or-later
// An avatar picture is a disc, and is drawn at all, under whichever renderer the window uses: this
// file runs in the plain suite (software renderer) and in the screenshot suite (full renderer on the
// test display). The PNGs go to <build>/screenshots.
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "TestLog.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/MediaAddressRule.h"
#include "views/common/RoundImage.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace pm;

// Checks how avatar pictures are sized, drawn and fetched. A plain size check comes first, then
// one test grabs a rendered avatar and samples its pixels. The pipeline tests load rows of avatars
// against loopback servers that count requests by path. Their fixture makes its own server the
// session's address and clears the refused addresses around each test, because that state is
// shared through statics. Loading is asynchronous, so tests wait on item properties before they
// read pixels, log entries or counts.
TEST(AvatarDecode, CoversTheBoxWithoutGrowing)
{
    struct Case {
        QSize original, box, expected;
    };
    // The larger of the two scales wins: 400x200 in a 96x96 box needs 0.24 for the width and 0.48
    // for the height, and 0.48 gives 192x96. For 50x50 the scale would be 1.92, so the size stays.
    const Case cases[] = {
        {{400, 200}, {96, 96}, {192, 96}}, // wide: the height covers the box
        {{200, 400}, {96, 96}, {96, 192}},
        {{50, 50}, {96, 96}, {50, 50}}, // never enlarged
        {{400, 200}, {}, {400, 200}},   // no box: as it is
    };
    for (const Case &c : cases)
        EXPECT_EQ(coverDecodeSize(c.original, c.box), c.expected) << c.original.width() << "x" << c.original.height();
}

class AvatarTest : public test::AppTest {};

TEST_F(AvatarTest, PictureIsADiscUnderThisRenderer)
{
    // Wider than tall, so filling the disc means cropping the sides. Merely fitted into the 100 px
    // box it would be about 67 px high and leave the sample point at y 23 bare.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(220, 20, 20));
    const QString path = homePath() + QStringLiteral("/avatar.png");
    ASSERT_TRUE(picture.save(path));

    test::QmlHarness h;
    h.view().resize(200, 200);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nRectangle { color: \"white\"\n"
                           "UserAvatar { objectName: \"avatar\"; x: 20; y: 20; avatarRadius: 50; url: \""
                           + QUrl::fromLocalFile(path).toString().toUtf8() + "\" } }"))
        << h.errors().toStdString();
    QQuickItem *image = h.find(QStringLiteral("userAvatarImage"));
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return image->property("status").toInt() == RoundImage::Ready; }));
    ASSERT_TRUE(h.waitSettled());

    // Asked of the running window, so runs under the two renderers write different PNGs and
    // neither overwrites the other.
    const bool software = h.view().rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    const QString dir = test::buildDir() + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString png = dir
        + (software ? QStringLiteral("/avatar-picture-software.png") : QStringLiteral("/avatar-picture-rhi.png"));
    ASSERT_FALSE(h.grab(png).isEmpty());
    const QImage shot(png);
    // The bounds leave room for blending: the fill 220,20,20 passes, while the white page fails on
    // green and blue.
    auto isPicture = [&](int x, int y) {
        const QColor c = shot.pixelColor(x, y);
        return c.red() > 180 && c.green() < 80 && c.blue() < 80;
    };
    // The disc spans 20..120: its centre and points just inside its edge show the picture...
    EXPECT_TRUE(isPicture(70, 70));
    // Radius 50 at offset 20 puts the centre at 70,70. This point is 47 above it, 3 inside the
    // edge; the corner point 22,22 is about 68 away, outside the disc.
    EXPECT_TRUE(isPicture(70, 23));
    EXPECT_TRUE(isPicture(23, 70));
    EXPECT_TRUE(isPicture(70 + 33, 70 + 33)); // 47 from the centre, on the diagonal
    // ... and the corners of its square stay the page's colour.
    for (const QPoint corner : {QPoint(22, 22), QPoint(117, 22), QPoint(22, 117), QPoint(117, 117)})
        EXPECT_FALSE(isPicture(corner.x(), corner.y())) << corner.x() << "," << corner.y();
}

namespace {

/// A loopback HTTP server of fixed answers by path, counting the requests for each.
class PictureServer {
public:
    PictureServer()
    {
        // One signal can stand for several queued sockets, so the loop takes them until none is
        // left.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
        // Port 0 lets the system pick a free port, so two servers can run side by side; base()
        // reads the chosen one afterwards.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    [[nodiscard]] QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Sets or replaces the answer for a path, which must be given without a query because serve()
    // cuts that off. The type is sent only with status 200.
    void answer(const QByteArray &path, int status, const QByteArray &body, const QByteArray &type = "image/png")
    {
        m_answers.insert(path, {status, body, type});
    }
    // Keyed by path without query, and counted even for a path that has no answer set.
    QHash<QByteArray, int> asked;

private:
    struct Answer {
        int status = 404;
        QByteArray body, type;
    };
    // Answers one request per connection and then closes it. The server owns the socket until its
    // disconnect schedules the deletion.
    void serve(QTcpSocket *socket)
    {
        // The head can arrive over several readyRead signals, so the buffer is shared with the
        // handler and lives as long as the connection to it.
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            // "GET /avatar/get_avatar/user/8?v=0 HTTP/1.1" gives the part between the spaces, then
            // "/avatar/get_avatar/user/8". value() yields an empty array where a part is absent.
            const QByteArray target = request->split(' ').value(1);
            const QByteArray path = target.split('?').value(0);
            ++asked[path];
            // An unknown path gets a default Answer: 404 with an empty body.
            const Answer a = m_answers.value(path);
            socket->write("HTTP/1.1 " + QByteArray::number(a.status) + (a.status == 200 ? " OK" : " Not Found")
                          + "\r\nContent-Type: " + (a.status == 200 ? a.type : QByteArray("text/plain"))
                          + "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n"
                          + a.body);
            // Closes only after the pending bytes are written, so the body is not cut short.
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
};

QByteArray png(const QColor &color)
{
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class AvatarPipelineTest : public test::AppTest {
protected:
    PictureServer server;
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A refusal remembered from another test could fail an address without a request and spoil
        // the counts.
        RoundImage::forgetRefusedAddresses();
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
        SessionContext session;
        // Makes this server the session's own; pictures from any other base count as foreign.
        session.baseUrl = server.base();
        session.uid = 1;
        MediaAddressRule::instance().attach(session);
        server.answer("/avatar/get_avatar/user/7", 404, "no avatar");
        server.answer("/avatar/get_avatar/user/8", 200, png(QColor(220, 20, 20)));
    }
    void TearDown() override
    {
        // Detached while the server member still exists; the base fixture is torn down last,
        // mirroring SetUp().
        MediaAddressRule::instance().detach();
        RoundImage::forgetRefusedAddresses();
        test::AppTest::TearDown();
    }
    QString avatarUrl(int uid) const
    {
        return server.base() + QStringLiteral("/avatar/get_avatar/user/%1?v=0").arg(uid);
    }
    // Rows of avatars that a list makes and drops again as it scrolls.
    bool load(test::QmlHarness &h, const QStringList &urls)
    {
        // Five avatars of radius 30 fill the 300 px width, with avatar0 centred at 30,30 and
        // avatar1 at 90,30. Setting shown to false empties the model and drops them all.
        h.view().resize(300, 120);
        return h.loadText("import QtQuick\nimport Pellmar\nRectangle { id: root; color: \"white\"\n"
                          "property var urls: []\nproperty bool shown: true\n"
                          "Row { Repeater { model: root.shown ? root.urls : []\n"
                          "UserAvatar { objectName: \"avatar\" + index; avatarRadius: 30; url: modelData } } } }",
                          {{QStringLiteral("urls"), urls}});
    }
};

TEST_F(AvatarPipelineTest, AFailedPictureDrawsTheIconAndIsLogged)
{
    test::QmlHarness h(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h, {avatarUrl(7), avatarUrl(8)})) << h.errors().toStdString();
    QQuickItem *failed = h.find(QStringLiteral("avatar0"));
    QQuickItem *pictured = h.find(QStringLiteral("avatar1"));
    ASSERT_TRUE(test::waitUntil([&] { return failed->property("failed").toBool(); }, 20'000));
    ASSERT_TRUE(test::waitUntil([&] { return pictured->property("showsImage").toBool(); }, 20'000));
    ASSERT_TRUE(h.waitSettled());
    // The logged address lacks the ?v=0 query that the requested one carries.
    EXPECT_EQ(test::countLogged(LogLevel::Warning,
                                QStringLiteral("Avatar load failed for ") + server.base()
                                    + QStringLiteral("/avatar/get_avatar/user/7: HTTP status 404")),
              1);

    const QString png = test::buildDir() + QStringLiteral("/screenshots/avatar-failed.png");
    ASSERT_TRUE(QDir().mkpath(test::buildDir() + QStringLiteral("/screenshots")));
    ASSERT_FALSE(h.grab(png).isEmpty());
    const QImage shot(png);
    // Read from the item rather than written here, so the check follows the theme's colour.
    const QColor disc =
        test::findItem(failed, QStringLiteral("userAvatarPlaceholder"))->property("color").value<QColor>();
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12
            && std::abs(a.blue() - b.blue()) < 12;
    };
    // The failed one is the icon's disc (primary container, not the grey of a picture that never
    // came), with the glyph in its centre; the other shows its picture.
    EXPECT_TRUE(near(shot.pixelColor(30, 6), disc)) << shot.pixelColor(30, 6).name().toStdString();
    // Like 30,6, this point is 24 from the centre: inside the disc, but outside the square sampled
    // for the glyph.
    EXPECT_TRUE(near(shot.pixelColor(6, 30), disc));
    // Counts pixels of the central 20x20 square that differ from the disc; a bare disc would give
    // 0.
    int glyph = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            glyph += !near(shot.pixelColor(x, y), disc);
    EXPECT_GT(glyph, 10) << "the person icon is drawn";
    const QColor picture = shot.pixelColor(90, 30);
    EXPECT_TRUE(picture.red() > 180 && picture.green() < 80) << picture.name().toStdString();
}

TEST_F(AvatarPipelineTest, EachAddressIsFetchedOncePerCacheLifetime)
{
    test::QmlHarness h(test::QmlHarness::Animations::Off);
    // Three rows of a failing avatar, two of a good one, made and dropped five times over.
    ASSERT_TRUE(load(h, {avatarUrl(7), avatarUrl(7), avatarUrl(8), avatarUrl(7), avatarUrl(8)}))
        << h.errors().toStdString();
    for (int round = 0; round < 5; ++round) {
        // Changes nothing in the first round; in later ones it builds the rows anew.
        h.root()->setProperty("shown", true);
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(test::waitUntil(
                [&] {
                    // Looked up on every poll, since each round destroys the earlier items and a
                    // kept pointer would dangle.
                    QQuickItem *a = h.find(QStringLiteral("avatar%1").arg(i));
                    return a && (a->property("failed").toBool() || a->property("showsImage").toBool());
                },
                20'000))
                << round << " " << i;
        }
        h.root()->setProperty("shown", false);
        ASSERT_TRUE(h.waitFrames());
    }
    // Five rounds make 15 failing avatars and 10 good ones, yet each address is requested once.
    EXPECT_EQ(server.asked.value("/avatar/get_avatar/user/7"), 1);
    EXPECT_EQ(server.asked.value("/avatar/get_avatar/user/8"), 1);
    EXPECT_EQ(test::countLoggedStartingWith(LogLevel::Warning, QStringLiteral("Avatar load failed for ")), 1)
        << "logged when it was asked, not again for every row";
}

TEST_F(AvatarPipelineTest, OnlyTheServersAddressesAndUnderDataSavingOnlyCachedOnes)
{
    // Differs from the session's server only in its port, which is enough to make it foreign.
    PictureServer elsewhere;
    elsewhere.answer("/a.png", 200, png(Qt::blue));
    // Switched on before the view loads, so the avatar is under data saving from its first
    // attempt.
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(settings::dataSavingMode.key.toString(), true)));
    test::QmlHarness h(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h, {elsewhere.base() + QStringLiteral("/a.png"), avatarUrl(8)})) << h.errors().toStdString();
    QQuickItem *foreign = h.find(QStringLiteral("avatar0"));
    QQuickItem *saved = h.find(QStringLiteral("avatar1"));
    ASSERT_TRUE(test::waitUntil([&] { return foreign->property("failed").toBool(); }, 20'000));
    QQuickItem *savedImage = test::findItem(saved, QStringLiteral("userAvatarImage"));
    // Both waits must precede the zero counts below: a count read before the decision would be 0
    // anyway.
    ASSERT_TRUE(test::waitUntil([&] { return savedImage->property("withheld").toBool(); }, 20'000));
    EXPECT_TRUE(test::findItem(saved, QStringLiteral("userAvatarIcon"))->isVisible());
    EXPECT_EQ(elsewhere.asked.value("/a.png"), 0) << "off the server: never asked";
    EXPECT_EQ(server.asked.value("/avatar/get_avatar/user/8"), 0) << "data saving: not fetched";

    // Data saving off: the withheld picture comes.
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(settings::dataSavingMode.key.toString(), false)));
    // The view is not reloaded: the same avatar item has to pick up the changed setting by itself.
    ASSERT_TRUE(test::waitUntil([&] { return saved->property("showsImage").toBool(); }, 20'000));
    EXPECT_EQ(server.asked.value("/avatar/get_avatar/user/8"), 1);
}
