// SPDX-License-Identifier: GPL-3.0-or-later
#include "AttachmentFiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pm {

namespace {

/// An open descriptor, closed when it goes.
struct Descriptor {
    // Any negative value means nothing is open, which is also what a failed ::open leaves here, so
    // the destructor has nothing to close.
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::optional<qint64> regularFileSize(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return qint64(info.st_size);
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes)
{
    if (path.isEmpty() || maxBytes < 0)
        return std::nullopt;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    Descriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    QByteArray out;
    // The size at opening caps the read: bytes appended later are left out. With maxBytes 0 the
    // result is an empty array, not none.
    out.resize(qsizetype(std::min<qint64>(maxBytes, info.st_size)));
    qsizetype done = 0;
    while (done < out.size()) {
        // One read may return less than asked, so each pass continues at done and asks only for
        // the rest. A signal that interrupts it (EINTR) is a retry, not a failure.
        const ssize_t got = ::read(file.fd, out.data() + done, size_t(out.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break; // it shrank meanwhile
        done += got;
    }
    // Cuts off the part of the buffer that no read filled.
    out.truncate(done);
    return out;
}

} // namespace pm
