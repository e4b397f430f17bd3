// SPDX-License-Identifier: GPL-3.0-or-later
// What another program put on the clipboard as copied files: a text/uri-list (first input byte
// even) or an x-special/gnome-copied-files list (odd), read into local paths and then into the
// composer's attachments. Only absolute local paths come out, each from a line of the input, and
// a pasted file is one that exists, never a folder. "@HOME@" in the input stands for the
// target's home folder, where a few copied files wait, so kept seeds name real files.
#include "FuzzSupport.h"

#include "platform/ClipboardChannel.h"
#include "services/transfer/ClipboardAttachments.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace pm;

namespace {

// A clipboard that offers only the one list.
class ListClipboard : public platform::ClipboardChannel {
public:
    ListClipboard() : ClipboardChannel(QStringLiteral("fuzz/clipboard")) {}
    QString format;
    QByteArray list;
    std::optional<QString> text() const override { return std::nullopt; }
    bool setText(const QString &) override { return false; }
    bool setImage(const QImage &) override { return false; }
    bool setUrls(const QList<QUrl> &) override { return false; }
    bool setParts(const QList<platform::MimePart> &) override { return false; }
    platform::ClipboardContent content() const override
    {
        platform::ClipboardContent c;
        c.parts.append({format, list});
        return c;
    }
    platform::ClipboardContent contentOf(const QMimeData &) const override { return {}; }
};

ListClipboard *s_clipboard = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    // Files a list may name: one plain, one with a blank and a non-ASCII name, and a folder.
    const QDir home(fuzz::homeDir());
    home.mkpath(QStringLiteral("copied/folder"));
    fuzz::writeFile(home.filePath(QStringLiteral("copied/a.txt")), "hello");
    fuzz::writeFile(home.filePath(QStringLiteral("copied/b c\u00e9.png")), QByteArray::fromHex("89504e470d0a1a0a"));
    s_clipboard = new ListClipboard;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString format = (data[0] & 1) ? QStringLiteral("x-special/gnome-copied-files")
                                         : QStringLiteral("text/uri-list");
    QByteArray list = fuzz::bytes(data + 1, size - 1).toByteArray();
    list.replace("@HOME@", QUrl::toPercentEncoding(fuzz::homeDir(), "/"));

    const QStringList paths = ClipboardAttachmentService::localPathsOf(format, list);
    if (paths.size() > list.count('\n') + 1)
        fuzz::fail("more paths than lines");
    for (const QString &path : paths) {
        if (!path.startsWith(QLatin1Char('/')))
            fuzz::fail("a path that is not absolute", path.toUtf8());
    }
    if (ClipboardAttachmentService::localPathsOf(format, list) != paths)
        fuzz::fail("the same list read differently");

    s_clipboard->format = format;
    s_clipboard->list = list;
    const QList<ClipboardAttachment> files = ClipboardAttachmentService::filesOf(*s_clipboard);
    for (const ClipboardAttachment &file : files) {
        if (!file.onDisk())
            fuzz::fail("a list gave data that is no file");
        if (!paths.contains(file.path) || !QFileInfo(file.path).isFile())
            fuzz::fail("an attachment that the list did not name as a file", file.path.toUtf8());
        if (file.name.isEmpty() || file.size != QFileInfo(file.path).size())
            fuzz::fail("an attachment without its name or size", file.path.toUtf8());
    }
    return 0;
}
