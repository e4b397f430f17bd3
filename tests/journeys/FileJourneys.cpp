// SPDX-License-Identifier: GPL-3.0-or-later
// Files and pictures as alice meets them in a chat with bob: the controls inside a message bubble
// (a file card's Download, a picture's tap) do their job, a download saves the file where she
// chose, and a failed one says why and offers Retry in place.
#include "JourneyWorld.h"
#include "core/Paths.h"
#include "endpoints/FileEndpoints.h"
#include "endpoints/FriendEndpoints.h"
#include "endpoints/MessageCenter.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace pm::test::journey {
namespace {

QString room(qint64 uid) { return QStringLiteral("U") + QString::number(uid); }

/// alice and bob are friends and bob wrote first, so the chat is in alice's list.
void chatting(World &world)
{
    fake::fileFriendRequest(world.server, world.bob, world.alice, QStringLiteral("hi"), 1'700'000'000);
    fake::acceptFriendRequest(world.server, world.bob, world.alice);
    fake::MessageCenter::of(world.server).sendAs(world.bob, room(world.alice), QStringLiteral("hello alice"));
}

std::vector<Step> openChatWithBob(World &world)
{
    std::vector<Step> steps = throughFirstStart() + signIn(QStringLiteral("alice"), QStringLiteral("pw-alice-1"));
    steps.push_back(click(QStringLiteral("chatListTile_") + room(world.bob)));
    steps.push_back(waitShown(QStringLiteral("composerTextArea")));
    return steps;
}

QByteArray fileBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((i * 7919) % 251));
    return bytes;
}

/// Writes the file into a folder of its own below the test's home (the save dialog opens on the
/// home itself); empty when that failed.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString folder = QDir(paths::home()).filePath(QStringLiteral("outbox"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

/// alice pastes a copied file into the composer, which sends it.
std::vector<Step> pasteFile(const QString &path)
{
    return {outside(QStringLiteral("copy the file"),
                    [path](AppUnderTest &) {
                        auto *data = new QMimeData;
                        data->setUrls({QUrl::fromLocalFile(path)});
                        QGuiApplication::clipboard()->setMimeData(data);
                        return QString();
                    }),
            click(QStringLiteral("composerTextArea")), key(Qt::Key_V, Qt::ControlModifier)};
}

/// The system's save dialog suggests the file's own name: alice saves it into the folder of path.
Step saveDialogAnswers(const QString &path)
{
    return outside(QStringLiteral("the save dialog answers %1").arg(QFileInfo(path).fileName()),
                   [path](AppUnderTest &) -> QString {
                       for (QWidget *w : QApplication::topLevelWidgets()) {
                           auto *dialog = qobject_cast<QFileDialog *>(w);
                           if (!dialog || !dialog->isVisible())
                               continue;
                           const QStringList chosen = dialog->selectedFiles();
                           if (chosen.isEmpty()
                               || QFileInfo(chosen.first()).absoluteFilePath() != QFileInfo(path).absoluteFilePath()) {
                               // alice goes to the folder; the name stays the one suggested.
                               dialog->setDirectory(QFileInfo(path).absolutePath());
                               return QStringLiteral("the dialog suggests %1").arg(chosen.join(u','));
                           }
                           // As the user's Save, without the dialog's own checks (a modal prompt).
                           static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
                           return {};
                       }
                       return QStringLiteral("no save dialog is open");
                   });
}

/// The file at path holds these bytes.
Step fileHolds(const QString &path, const QByteArray &bytes)
{
    return outside(QStringLiteral("%1 holds what was sent").arg(QFileInfo(path).fileName()),
                   [path, bytes](AppUnderTest &) -> QString {
                       QFile file(path);
                       if (!file.open(QIODevice::ReadOnly))
                           return QStringLiteral("no file at %1 (the folder holds %2)")
                               .arg(path,
                                    QDir(QFileInfo(path).absolutePath())
                                        .entryList(QDir::Files | QDir::Hidden)
                                        .join(QStringLiteral(", ")));
                       const QByteArray got = file.readAll();
                       return got == bytes
                           ? QString()
                           : QStringLiteral("it holds %1 bytes, %2 were sent").arg(got.size()).arg(bytes.size());
                   });
}

/// alice sends a file and downloads it again from its card: the click reaches the button, the
/// save dialog opens and the file lands where she chose.
std::vector<Step> downloadSentFile(World &world)
{
    chatting(world);
    const QByteArray bytes = fileBytes(40'000);
    const QString path = writeFile(QStringLiteral("report.bin"), bytes);
    const QString target = QDir(paths::home()).filePath(QStringLiteral("report.bin"));
    return openChatWithBob(world) + pasteFile(path)
        + std::vector<Step>{waitShown(QStringLiteral("messageFileCard")), click(QStringLiteral("fileCardDownload")),
                            saveDialogAnswers(target), waitShown(QStringLiteral("fileCardOpen")),
                            fileHolds(target, bytes)};
}

/// bob's own client sends alice a file that is on the server.
Step bobSendsFile(World &world, const QString &hash)
{
    return outside(QStringLiteral("bob sends a file"), [&world, hash](AppUnderTest &) -> QString {
        RealtimeTestClient *bob = world.clientOf(world.bob, QStringLiteral("pw-bob-1"));
        if (!bob)
            return QStringLiteral("bob could not sign in");
        fake::Json packet = fake::Json::object();
        packet["type"] = "message.file";
        packet["content"] = {
            {"send_to", room(world.alice).toStdString()}, {"quote", -1}, {"file_hashes", hash.toStdString()}};
        packet["client_mid"] = "c-bob-" + hash.toStdString();
        bob->send(packet);
        return QString();
    });
}

/// A file bob sent: alice downloads it from its card.
std::vector<Step> downloadReceivedFile(World &world)
{
    chatting(world);
    const QByteArray bytes = fileBytes(30'000);
    fake::putFile(world.server, QStringLiteral("f1"), {.data = bytes, .name = QStringLiteral("minutes.bin")});
    const QString target = QDir(paths::home()).filePath(QStringLiteral("minutes.bin"));
    std::vector<Step> steps = openChatWithBob(world);
    steps.push_back(bobSendsFile(world, QStringLiteral("f1")));
    return steps
        + std::vector<Step>{waitText(QStringLiteral("fileCardName"), QStringLiteral("minutes.bin")),
                            click(QStringLiteral("fileCardDownload")), saveDialogAnswers(target),
                            waitShown(QStringLiteral("fileCardOpen")), fileHolds(target, bytes)};
}

/// The connection breaks off in the middle of the file: the card says why and offers Retry in
/// place, nothing half-written is left, and the Retry saves the whole file.
std::vector<Step> cutDownloadThenRetry(World &world)
{
    chatting(world);
    const QByteArray bytes = fileBytes(200'000);
    fake::putFile(world.server, QStringLiteral("f2"), {.data = bytes, .name = QStringLiteral("big.bin")});
    fake::setDownloadFault(world.server, fake::DownloadFault{.dropAfter = 50'000});
    const QString target = QDir(paths::home()).filePath(QStringLiteral("big.bin"));
    std::vector<Step> steps = openChatWithBob(world);
    steps.push_back(bobSendsFile(world, QStringLiteral("f2")));
    steps = steps
        + std::vector<Step>{waitText(QStringLiteral("fileCardName"), QStringLiteral("big.bin")),
                            click(QStringLiteral("fileCardDownload")), saveDialogAnswers(target),
                            waitText(QStringLiteral("fileCardError"), QStringLiteral("Download failed")),
                            waitShown(QStringLiteral("fileCardRetry"))};
    steps.push_back(outside(QStringLiteral("nothing half-written is left"), [target](AppUnderTest &) {
        const QStringList left =
            QDir(paths::home()).entryList({QStringLiteral("*big.bin*")}, QDir::Files | QDir::Hidden);
        return left.isEmpty() ? QString() : QStringLiteral("left: ") + left.join(QStringLiteral(", "));
    }));
    steps.push_back(outside(QStringLiteral("the connection holds again"), [&world](AppUnderTest &) {
        fake::setDownloadFault(world.server, std::nullopt);
        return QString();
    }));
    return steps
        + std::vector<Step>{click(QStringLiteral("fileCardRetry")), saveDialogAnswers(target),
                            waitShown(QStringLiteral("fileCardOpen")), waitGone(QStringLiteral("fileCardError")),
                            fileHolds(target, bytes)};
}

/// A JPEG whose EXIF names the camera.
QByteArray pictureWithExif(int shade, const QByteArray &model)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(shade, 80, 160));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // TIFF, little-endian: one IFD0 entry, Model (0x0110, ASCII), its text after the IFD.
    const QByteArray text = model + '\0';
    QByteArray tiff("II*\0", 4);
    const auto u16 = [&tiff](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) {
        u16(quint16(v & 0xffff));
        u16(quint16(v >> 16));
    };
    u32(8);
    u16(1);
    u16(0x0110);
    u16(2);
    u32(quint32(text.size()));
    u32(8 + 2 + 12 + 4);
    u32(0);
    tiff.append(text);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const quint16 length = quint16(payload.size() + 2);
    QByteArray segment("\xff\xe1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

/// alice pastes a picture as the clipboard holds it.
std::vector<Step> pastePicture(const QByteArray &jpeg)
{
    return {outside(QStringLiteral("copy a picture"),
                    [jpeg](AppUnderTest &) {
                        auto *data = new QMimeData;
                        data->setData(QStringLiteral("image/jpeg"), jpeg);
                        QGuiApplication::clipboard()->setMimeData(data);
                        return QString();
                    }),
            click(QStringLiteral("composerTextArea")), key(Qt::Key_V, Qt::ControlModifier)};
}

/// n pictures of that name are shown.
Step waitCount(const QString &name, int n)
{
    return {QStringLiteral("waitCount(%1, %2)").arg(name).arg(n), [name, n](AppUnderTest &app) {
                int shown = 0;
                for (QQuickItem *item : app.findAll(name))
                    shown += item->isVisible() && item->width() > 0 ? 1 : 0;
                return shown == n ? QString() : QStringLiteral("%1 shown").arg(shown);
            }};
}

/// Clicks the shown item of that name that stands highest in the window.
Step clickTopmost(const QString &name)
{
    return {QStringLiteral("clickTopmost(%1)").arg(name), [name](AppUnderTest &app) -> QString {
                QQuickItem *top = nullptr;
                for (QQuickItem *item : app.findAll(name))
                    if (item->isVisible() && item->width() > 0
                        && (!top || item->mapToScene(QPointF(0, 0)).y() < top->mapToScene(QPointF(0, 0)).y()))
                        top = item;
                if (!top)
                    return QStringLiteral("nothing named \"%1\" is shown").arg(name);
                app.click(top);
                return {};
            }};
}

/// Two pictures sent in the chat: a tap on the first opens the viewer on the room's pictures at
/// it, with the EXIF the picture carries; the viewer pages to the second.
std::vector<Step> galleryPagesWithExif(World &world)
{
    chatting(world);
    return openChatWithBob(world) + pastePicture(pictureWithExif(40, "Pellcam One"))
        + std::vector<Step>{waitCount(QStringLiteral("messageInlineImage"), 1)}
    + pastePicture(pictureWithExif(200, "Pellcam Two"))
        + std::vector<Step>{waitCount(QStringLiteral("messageInlineImage"), 2),
                            clickTopmost(QStringLiteral("messageInlineImage")),
                            waitShown(QStringLiteral("imageLightbox")),
                            waitText(QStringLiteral("lightboxCounter"), QStringLiteral("1 / 2")),
                            waitShown(QStringLiteral("lightboxExifToggle")),
                            waitText(QStringLiteral("exifValue_Model"), QStringLiteral("Pellcam One")),
                            click(QStringLiteral("lightboxNext")),
                            waitText(QStringLiteral("lightboxCounter"), QStringLiteral("2 / 2")),
                            key(Qt::Key_Escape),
                            waitGone(QStringLiteral("imageLightbox"))};
}

} // namespace

const JourneyCase kFileJourneys[] = {
    // clang-format off
    {"DownloadSentFile", downloadSentFile},
    {"DownloadReceivedFile", downloadReceivedFile},
    {"CutDownloadThenRetry", cutDownloadThenRetry},
    {"GalleryPagesWithExif", galleryPagesWithExif},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Files, JourneyTest, ::testing::ValuesIn(kFileJourneys), journeyName);

} // namespace pm::test::journey
