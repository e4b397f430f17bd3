// SPDX-License-Identifier: GPL-3.0-or-later
// Every request to the server goes out as the program's own: its User-Agent and its address
// override, from the API client's connections, the transfers' and the image pipeline's alike.
#include "services/api/ClientIdentity.h"
#include "ApiTestSupport.h"
#include "QmlHarness.h"
#include "services/media/ImageProvider.h"
#include "services/transfer/MediaAddressRule.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>

using namespace pm;
using namespace pm::test;

namespace {

const QByteArray kClientAgent = "Pellmar-Client/0.5.1 (official, qt-network, linux)";

class ClientIdentityTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        selectFakeServer();
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QBuffer png(&m_png);
        png.open(QIODevice::WriteOnly);
        picture.save(&png, "PNG");
        server->prefixRoute("GET", QStringLiteral("/avatar/get_avatar/user/"),
                            [this](fake::FakeServer &, const fake::Request &) {
                                fake::Response r;
                                r.contentType = "image/png";
                                r.body = m_png;
                                return r;
                            });
    }
    [[nodiscard]] QList<fake::LoggedRequest> avatarRequests() const
    {
        QList<fake::LoggedRequest> out;
        for (const auto &r : server->requests()) {
            if (r.request.path.startsWith(QStringLiteral("/avatar/get_avatar/user/")))
                out.append(r);
        }
        return out;
    }

    QByteArray m_png;
};

} // namespace

TEST_F(ClientIdentityTest, ServerClientsNameTheProgramOthersDoNot)
{
    const QUrl info(server->httpUrl() + QStringLiteral("/info"));
    // The transfers' clients give no header of their own.
    const auto client = ClientIdentity::serverClient();
    EXPECT_TRUE(ClientIdentity::carriedBy(*client));
    EXPECT_EQ(await(client->send("GET", info, {})).status, 200);
    EXPECT_EQ(server->requests().last().request.header("User-Agent"), kClientAgent);
    // A caller's own User-Agent (the debug page's) wins.
    EXPECT_EQ(await(client->send("GET", info, {{"User-Agent", "Pellmar-Client/9 (official, x, y)"}})).status, 200);
    EXPECT_EQ(server->requests().last().request.header("User-Agent"), QByteArray("Pellmar-Client/9 (official, x, y)"));
    // An outside client (the browser's, the update server's) keeps Qt's.
    server->expectRefusal(QStringLiteral("user_agent"));
    HttpClient outside;
    EXPECT_FALSE(ClientIdentity::carriedBy(outside));
    EXPECT_EQ(await(outside.send("GET", info, {})).status, 403);
    EXPECT_EQ(ClientIdentity::userAgent(), kClientAgent);
}

TEST_F(ClientIdentityTest, PicturesTheEngineLoadsGoOutAsTheProgramsOwnThroughTheOverride)
{
    // The avatar's host resolves nowhere; only the address override reaches the server.
    AppHttpOverrides overrides;
    overrides.mode = IpOverrideMode::Mixed;
    overrides.domains = {QStringLiteral("pellmar.test")};
    overrides.entry = {QStringLiteral("127.0.0.1"), server->httpPort()};
    AppHttpOverrides::install(overrides);

    // The round avatar loads only the signed-in server's own addresses.
    MediaAddressRule::instance().attach(SessionContext{QStringLiteral("http://pellmar.test:9"), 1, {}});
    QmlHarness harness;
    const QString base = QStringLiteral("http://pellmar.test:9/avatar/get_avatar/user/");
    // A plain Image (loaded on the engine's own thread) and the round avatar (on the UI thread).
    ASSERT_TRUE(harness.loadText(QStringLiteral("import QtQuick\nimport Pellmar.views\nItem {\n"
                                                "    width: 100; height: 100\n"
                                                "    Image { objectName: \"plain\"; source: \"%1\" + 7 }\n"
                                                "    RoundImage { objectName: \"round\"; width: 20; height: 20; "
                                                "source: \"%1\" + 8 }\n}\n")
                                     .arg(base)
                                     .toUtf8()))
        << harness.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return avatarRequests().size() == 2; }, 10'000)) << avatarRequests().size();
    for (const auto &r : avatarRequests()) {
        SCOPED_TRACE(r.request.path.toStdString());
        EXPECT_EQ(r.request.header("User-Agent"), kClientAgent);
        EXPECT_EQ(r.request.header("Host"), QByteArray("pellmar.test:9"));
        EXPECT_TRUE(r.refusal.isEmpty());
    }
    QQuickItem *plain = harness.find(QStringLiteral("plain"));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(waitUntil([&] { return plain->property("status").toInt() == 1; }, 10'000)); // Image.Ready
    QQuickItem *round = harness.find(QStringLiteral("round"));
    ASSERT_TRUE(round);
    EXPECT_TRUE(waitUntil([&] { return round->property("status").toInt() == 2; }, 10'000)); // RoundImage::Ready
    EXPECT_TRUE(server->refusals().isEmpty());
    MediaAddressRule::instance().detach();
}

TEST_F(ClientIdentityTest, TheEngineLoadsWebPicturesThroughThePipelineAndNeverCode)
{
    QmlHarness harness;
    QQmlEngine &engine = *harness.view().engine();
    const QUrl remote(server->httpUrl() + QStringLiteral("/x.qml"));
    using Type = QQmlAbstractUrlInterceptor::DataType;
    for (const Type type : {Type::QmlFile, Type::JavaScriptFile, Type::QmldirFile})
        EXPECT_TRUE(engine.interceptUrl(remote, type).isEmpty()) << int(type);
    // A picture's web address goes into the image pipeline; local pictures pass as they are.
    EXPECT_EQ(engine.interceptUrl(remote, Type::UrlString), media::ImageProvider::networkSource(remote.toString()));
    for (const char *local : {"qrc:/Pellmar/assets/logo.png", "file:///tmp/x.png", "image://pmimage/mem/MQ",
                              "data:image/png;base64,iVBORw0KGgo="}) {
        const QUrl url(QString::fromLatin1(local));
        EXPECT_EQ(engine.interceptUrl(url, Type::UrlString), url) << local;
    }
    EXPECT_TRUE(engine.interceptUrl(QUrl(QStringLiteral("ftp://127.0.0.1/x.png")), Type::UrlString).isEmpty());
    const QUrl own(QStringLiteral("qrc:/Pellmar/views/common/UserAvatar.qml"));
    EXPECT_EQ(engine.interceptUrl(own, Type::QmlFile), own);

    // The engine's own manager fetches nothing (rich text would name pictures to it).
    std::unique_ptr<QNetworkReply> reply(engine.networkAccessManager()->get(QNetworkRequest(remote)));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    EXPECT_TRUE(server->requests().isEmpty());
}
