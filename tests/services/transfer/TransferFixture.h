// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Transfers against the fake server: a signed-up account, files written into the test's home,
// the task list, and the upload sessions in the preferences.
#include "core/Json.h"
#include "endpoints/FileEndpoints.h"
#include "endpoints/UploadEndpoints.h"
#include "services/api/ApiTestSupport.h"
#include "services/settings/PrefsKeys.h"
#include "services/transfer/FileService.h"
#include "services/transfer/FileTaskManager.h"
#include "services/transfer/UploadSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

// Gives the upload tests their common ground: an account on the fake server, reproducible file
// contents, and readers for what an upload leaves behind. A test writes pattern() bytes with
// writeFile(), sends them through uploadPath() or requestFor(), and then looks at the server's log
// with innersOf(), at the task list with lastTask() and at the preferences with storedSession().
// The uid of the account made in SetUp() goes into each request that requestFor() builds.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace pm::test {

class TransferTest : public ApiTest {
protected:
    static constexpr qint64 kChunk = FileService::kChunkBytes;

    void SetUp() override
    {
        ApiTest::SetUp();
        Logger::instance().setEchoToStderr(false);
        selectFakeServer();
        server->setLoggedBodyLimit(64 * 1024);
        uid = server->state().addAccount(QStringLiteral("sender"), QStringLiteral("pw"));
    }
    void TearDown() override
    {
        ApiTest::TearDown();
        Logger::instance().setEchoToStderr(true);
    }

    // The same size and seed give the same bytes, so a test can rebuild the content and its hash.
    static QByteArray pattern(qint64 size, quint32 seed = 1)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator random(seed);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        // fillRange() writes whole 32-bit words, so up to three bytes remain: for a size of 7, one
        // word and then bytes 4 to 6.
        for (qint64 i = size / 4 * 4; i < size; ++i)
            bytes[i] = char(random.generate());
        return bytes;
    }
    static QString sha256(const QByteArray &bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    // Reads through the device, not into one array. A file that cannot be opened gives an empty
    // string, which equals no digest.
    static QString sha256OfFile(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(&f);
        return QString::fromLatin1(h.result().toHex());
    }
    // An existing file is truncated, so a name can be reused with other content. A failed write
    // fails the test but still returns the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(homePath()).filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << name.toStdString();
        return path;
    }

    UploadRequest requestFor(const QString &path, const QString &name = QStringLiteral("file.bin"))
    {
        return UploadRequest{.bytes = std::nullopt,
                             .clientMid = QStringLiteral("c1"),
                             .fileName = name,
                             .path = path,
                             .password = QStringLiteral("pw"),
                             .roomKey = QStringLiteral("u:1"),
                             .uid = uid};
    }
    std::optional<QString> uploadPath(const QString &path, int deadlineMs = 60'000)
    {
        return await(FileService::uploadFile(requestFor(path)), deadlineMs);
    }

    // Relies on new tasks being appended and on there being at least one, since last() must not be
    // called on an empty list.
    static const FileTask &lastTask() { return FileTaskManager::instance().tasks().last(); }
    // Reads the preferences directly, so it shows what was really stored. Nothing stored gives
    // nullopt; stored text has to be valid JSON.
    static std::optional<ChunkedUploadSession> storedSession(const QString &path)
    {
        const auto text = prefs::asText(prefs::rawValue(*prefs(), uploadSessionKey(path)));
        if (!text)
            return std::nullopt;
        return ChunkedUploadSession::fromJson(*json::parse(*text));
    }
    // Logged requests without an inner object are left out, so this list can be shorter than the
    // server's count for the path.
    [[nodiscard]] QList<Json> innersOf(const QString &path) const
    {
        QList<Json> out;
        for (const fake::LoggedRequest &r : server->requestsTo(path)) {
            if (r.inner)
                out.append(*r.inner);
        }
        return out;
    }
    // Keeps the order in which the object yields its members; the upload tests compare that order.
    static QStringList keysOf(const Json &object)
    {
        QStringList keys;
        for (const auto &[k, v] : object.items())
            keys.append(QString::fromStdString(k));
        return keys;
    }
    fake::FileUploads &uploads() { return fake::FileUploads::of(*server); }

    qint64 uid = 0;
};

} // namespace pm::test
