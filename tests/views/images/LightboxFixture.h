// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The image views against the fake server: stored pictures, their thumbnails and information
// records, and gallery entries made from them.
#include "../../services/media/images/ImageFixtures.h"
#include "endpoints/FileEndpoints.h"
#include "services/api/ApiTestSupport.h"
#include "services/api/session/SessionScoped.h"
#include "services/media/ImageGallery.h"
#include "services/transfer/MediaAddressRule.h"

#include <QDir>
#include <QFile>

// Lets googletest print a QString as quoted text when a comparison fails. It sits in the global
// namespace because googletest finds it by argument-dependent lookup, and QString is declared
// there.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace pm::test {

// Tests put pictures on the server with store(), build gallery entries with byHash() or
// byAddress(), and count requests with hits(). Attaching the server's address to MediaAddressRule
// is what separates its own pictures from those of other sites, which wait for a tap.
class ImageViewTest : public ApiTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below use the server, whose address the
        // rule needs.
        ApiTest::SetUp();
        Logger::instance().setEchoToStderr(false);
        selectFakeServer();
        MediaAddressRule::instance().attach(SessionContext{server->httpUrl(), 1, {}});
    }
    void TearDown() override
    {
        ApiTest::TearDown();
        // The logger is shared by the whole process, so the setting is put back for the tests that
        // follow.
        Logger::instance().setEchoToStderr(true);
    }
    /// A picture stored under hash, with a thumbnail at the server's thumbnail address.
    void store(const QString &hash, QSize size = {800, 600}, bool thumbnail = true)
    {
        fake::putFile(
            *server, hash,
            {.data = makePicture(size.width(), size.height()), .name = hash + ".jpg", .mimeType = "image/jpeg"});
        if (thumbnail)
            server->route("GET", "/file/get_thumbnail/" + hash, [size](fake::FakeServer &, const fake::Request &) {
                fake::Response r;
                // A tenth of each side, so 800 x 600 gives 80 x 60. A side under 10 would divide
                // to 0 and is raised to 1.
                r.body = makePicture(std::max(1, size.width() / 10), std::max(1, size.height() / 10));
                r.contentType = "image/jpeg";
                return r;
            });
    }
    [[nodiscard]] QString fileAddress(const QString &hash) const
    {
        return server->httpUrl() + "/file/get_file/" + hash;
    }
    // Counts GET requests whose path matches exactly; other methods are left out.
    [[nodiscard]] int hits(const QString &path) const
    {
        int n = 0;
        for (const fake::LoggedRequest &r : server->requests())
            n += r.request.method == "GET" && r.request.path == path ? 1 : 0;
        return n;
    }
    static GalleryImage byHash(const QString &hash, bool hasThumb = true)
    {
        GalleryImage image;
        image.media.path = hash;
        image.media.fileHash = hash;
        image.media.fileName = hash + QStringLiteral(".jpg");
        image.media.hasThumb = hasThumb;
        return image;
    }
    // The name is what follows the last slash. Without a slash lastIndexOf gives -1 and the whole
    // text is kept; an address ending in a slash gives an empty name.
    static GalleryImage byAddress(const QString &address, bool hasThumb = false)
    {
        GalleryImage image;
        image.media.path = address;
        image.media.fileName = address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
        image.media.hasThumb = hasThumb;
        return image;
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(homePath()).filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        // After a failed write the path is still returned and the test goes on.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    }
};

} // namespace pm::test
