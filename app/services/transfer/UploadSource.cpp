// SPDX-License-Identifier: GPL-3.0-or-later
#include "UploadSource.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#include <openssl/evp.h>

#include <memory>

namespace pm {

namespace {

// Bounds the memory used for hashing: a file of 2.5 MiB goes through one buffer of this size, not
// a buffer of its own length.
constexpr qint64 kHashPieceBytes = 1024 * 1024;

// Owns one SHA-256 calculation: construct, add() in content order, then hex() once. Finalizing
// ends the calculation, so no add() may follow hex().
struct Digest {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> ctx{EVP_MD_CTX_new(), EVP_MD_CTX_free};
    Digest()
    {
        if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
            throw UploadFailure("sha256 unavailable");
    }
    void add(const char *data, qint64 size)
    {
        if (EVP_DigestUpdate(ctx.get(), data, size_t(size)) != 1)
            throw UploadFailure("sha256 failed");
    }
    QString hex()
    {
        // The buffer has room for the largest digest OpenSSL makes. For SHA-256 length becomes 32,
        // hence 64 hex digits.
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(ctx.get(), out, &length) != 1)
            throw UploadFailure("sha256 failed");
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), int(length)).toHex());
    }
};

struct Measure {
    // -1 stands for no regular file, which keeps that case apart from an empty file of size 0.
    qint64 size = -1;
    QDateTime modified;
};

Measure measure(const QString &path)
{
    QFileInfo info(path);
    // Without this, QFileInfo may answer from remembered values, and the comparison in checkSame
    // could miss a change.
    info.setCaching(false);
    if (!info.exists() || !info.isFile())
        return {};
    return {info.size(), info.lastModified()};
}

[[noreturn]] void changed() { throw UploadFailure("file_changed"); }

// Whether the file still is the one measured: same size, same modification time.
void checkSame(const QString &path, qint64 size, const QDateTime &modified)
{
    // A file deleted since gives size -1 here, which differs from the measured size, so it is
    // reported as file_changed.
    const Measure now = measure(path);
    if (now.size != size || now.modified != modified)
        changed();
}

} // namespace

UploadSource UploadSource::ofBytes(QByteArray bytes)
{
    UploadSource s;
    // The size must be taken before the next line moves the bytes away.
    s.m_size = bytes.size();
    s.m_bytes = std::move(bytes);
    return s;
}

UploadSource UploadSource::ofFile(const QString &path)
{
    const Measure m = measure(path);
    // Opened just to learn whether reading is possible. The handle closes on return, and later
    // reads open the path again, which is why they compare size and time.
    QFile probe(path);
    if (m.size < 0 || !probe.open(QIODevice::ReadOnly))
        throw UploadFailure("cannot read " + QFileInfo(path).fileName().toStdString());
    UploadSource s;
    s.m_path = path;
    s.m_size = m.size;
    s.m_modified = m.modified;
    return s;
}

QByteArray UploadSource::read(qint64 offset, qint64 length) const
{
    // mid() cuts a range that runs past the end, so the last piece in memory may be shorter than
    // length.
    if (!isFile())
        return m_bytes.mid(offset, length);
    checkSame(m_path, m_size, m_modified);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        throw UploadFailure("cannot read " + QFileInfo(m_path).fileName().toStdString());
    // Limits the last piece to what is left: with 12,582,912 bytes measured, offset 10,485,760 and
    // length 5,242,880, want is 2,097,152. An offset past the end gives 0.
    const qint64 want = std::max<qint64>(0, std::min(length, m_size - offset));
    QByteArray bytes = file.read(want);
    // want lies within the measured size, so a short read is treated as a changed file.
    if (bytes.size() != want)
        changed();
    // The second check catches a change made between the first check and the end of the read.
    checkSame(m_path, m_size, m_modified);
    return bytes;
}

QString UploadSource::sha256HexOf(const QByteArray &bytes)
{
    Digest digest;
    digest.add(bytes.constData(), bytes.size());
    return digest.hex();
}

QCoro::Task<QString> UploadSource::sha256Hex() const
{
    // Failures come back as text: an exception would not cross the worker thread as itself.
    struct Outcome {
        QString hex;
        std::string error;
    };
    // Runs the work and turns an exception into its text. An empty error marks success, so
    // whatever is thrown inside must carry a non-empty message.
    auto guarded = [](auto work) {
        try {
            return Outcome{work(), {}};
        } catch (const std::exception &e) {
            return Outcome{{}, e.what()};
        }
    };
    QFuture<Outcome> hashing;
    if (!isFile()) {
        // The worker gets its own copies and not this object, so it does not depend on the source
        // outliving the task. Copying a QByteArray shares the data.
        hashing = QtConcurrent::run([bytes = m_bytes, guarded] { return guarded([&] { return sha256HexOf(bytes); }); });
    } else {
        hashing = QtConcurrent::run([path = m_path, size = m_size, modified = m_modified, guarded] {
            return guarded([&] {
                checkSame(path, size, modified);
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    throw UploadFailure("cannot read " + QFileInfo(path).fileName().toStdString());
                Digest digest;
                // Left uninitialized because just the first n bytes, filled by the read, go into
                // the digest.
                QByteArray piece(kHashPieceBytes, Qt::Uninitialized);
                qint64 seen = 0;
                for (;;) {
                    const qint64 n = file.read(piece.data(), piece.size());
                    if (n < 0)
                        throw UploadFailure("cannot read " + QFileInfo(path).fileName().toStdString());
                    if (n == 0)
                        break;
                    digest.add(piece.constData(), n);
                    seen += n;
                }
                // Catches a file that grew or shrank while it was read, and the check after it
                // compares size and time once more before the hash is handed out.
                if (seen != size)
                    changed();
                checkSame(path, size, modified);
                return digest.hex();
            });
        });
    }
    const Outcome outcome = co_await hashing;
    // Back in the coroutine, the text becomes an UploadFailure again, whatever exception type the
    // worker caught.
    if (!outcome.error.empty())
        throw UploadFailure(outcome.error);
    co_return outcome.hex;
}

} // namespace pm
