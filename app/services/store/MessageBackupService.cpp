// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBackupService.h"

#include "LocalMessageStore.h"
#include "core/Clock.h"
#include "core/Json.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>

#include <unistd.h>

namespace pm {

namespace {

// The desktop's own dialogs, opened without a nested event loop.
class DesktopBackupDialogs final : public BackupFileDialogs {
public:
    // The coroutine suspends on the dialog's finished signal, so the event loop keeps running
    // while the user chooses. Cancelling, or accepting with no file selected, gives nullopt.
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override
    {
        QPointer dialog = new QFileDialog(nullptr, QObject::tr("Export messages"), suggestedName,
                                          QStringLiteral("JSON (*.json)"));
        // The dialog has no parent and frees itself on closing. That is why it is held through a
        // QPointer, which is tested before the selection is read.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets one: "backup" is saved as "backup.json".
        dialog->setDefaultSuffix(QStringLiteral("json"));
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
        if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            co_return std::nullopt;
        co_return dialog->selectedFiles().constFirst();
    }

    QCoro::Task<std::optional<QByteArray>> chooseFileToOpen() override
    {
        QPointer dialog = new QFileDialog(nullptr, QObject::tr("Import messages"), QString(),
                                          QStringLiteral("JSON (*.json)"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
        if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            co_return std::nullopt;
        // A file that cannot be opened gives the same empty result as a cancelled dialog.
        QFile file(dialog->selectedFiles().constFirst());
        if (!file.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        co_return file.readAll();
    }
};

} // namespace

MessageBackupService::MessageBackupService() : m_dialogs(std::make_unique<DesktopBackupDialogs>()) {}
MessageBackupService::~MessageBackupService() = default;

// Must not be null: export and import call through the pointer without testing it.
void MessageBackupService::setDialogs(std::unique_ptr<BackupFileDialogs> dialogs) { m_dialogs = std::move(dialogs); }

// The server appears twice in the result. The serverConfig object holds the arguments, while the
// top-level server and uid come from the snapshot and are what importBackup compares with the
// current scope.
QByteArray MessageBackupService::encodeBackup(const QString &server, qint64 uid, const Json &snapshot, qint64 nowMs)
{
    Json file = Json::object();
    file["format"] = kFormat;
    file["version"] = 1;
    // Written in UTC with milliseconds: nowMs 0 gives "1970-01-01T00:00:00.000Z".
    file["exportedAt"] = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
    Json config = Json::object();
    config["server"] = server.toStdString();
    config["uid"] = uid;
    file["serverConfig"] = std::move(config);
    for (const char *key : {"server", "uid", "messages"}) {
        const auto it = snapshot.find(key);
        // A key the snapshot lacks is written as null, so all three are present in every file.
        file[key] = it != snapshot.end() ? *it : Json();
    }
    // With the replace handler, invalid UTF-8 in a stored string becomes a replacement character;
    // the default handler would throw and lose the whole export.
    const std::string text = file.dump(2, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

Json MessageBackupService::decodeBackup(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts lazily, so the result has to be stored as a QString before hasError()
    // means anything.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        throw std::runtime_error("The backup file is not valid UTF-8");
    QString error;
    auto parsed = json::parse(text, &error);
    if (!parsed)
        throw std::runtime_error("The backup file is not JSON: " + error.toStdString());
    const auto format = json::string(*parsed, "format");
    // A missing format compares unequal and is refused like a wrong one. The version number is not
    // compared here.
    if (!parsed->is_object() || format != QLatin1String(kFormat))
        throw BackupFormatError();
    return std::move(*parsed);
}

// Returns false when no path is chosen and throws when writing fails. The snapshot is taken before
// the dialog opens, so messages stored while the user is choosing are not in the file.
QCoro::Task<bool> MessageBackupService::exportBackup(QString server, qint64 uid)
{
    auto snapshotTask = LocalMessageStore::instance().exportSnapshot();
    const Json snapshot = co_await snapshotTask;
    const QByteArray bytes = encodeBackup(server, uid, snapshot, nowMs());
    const QString name = QStringLiteral("pellmar_messages_") + QString::number(nowMs()) + QStringLiteral(".json");
    auto choosing = m_dialogs->chooseSavePath(name);
    const auto path = co_await choosing;
    if (!path || path->isEmpty())
        co_return false;
    // The bytes go to a temporary file until commit() renames it, so a failure in an earlier step
    // leaves a file already at that path unchanged. flush() must precede fsync(), which cannot see
    // bytes still in Qt's buffer.
    QSaveFile file(*path);
    // Flushed to disk before the rename, so a crash leaves either no file or the whole one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || ::fsync(file.handle()) != 0 || !file.commit())
        throw std::runtime_error("Cannot write " + path->toStdString() + ": " + file.errorString().toStdString());
    co_return true;
}

// An empty check skips the account comparison, so the backup is imported without asking.
QCoro::Task<std::optional<int>> MessageBackupService::importBackup() { return importBackup(OtherAccountCheck()); }

// Gives nullopt when no file is chosen, the file is empty or the user declines; otherwise the
// number of messages written. Decoding and import errors pass to the caller, as does
// StoreStateError when a check is given but no scope is set.
QCoro::Task<std::optional<int>> MessageBackupService::importBackup(OtherAccountCheck confirmOther)
{
    auto choosing = m_dialogs->chooseFileToOpen();
    const auto bytes = co_await choosing;
    if (!bytes || bytes->isEmpty())
        co_return std::nullopt;
    Json backup = decodeBackup(*bytes);
    if (confirmOther) {
        const LocalMessageStore::Scope current = LocalMessageStore::instance().scope();
        const std::optional<QString> serverKey = json::string(backup, "server");
        const std::optional<qint64> uid = json::integer(backup, "uid");
        // An absent server or uid also counts as different, because an empty optional never equals
        // a value. A file with uid 7 asks when uid 9 is signed in, and so does a file with no uid.
        if (serverKey != current.serverKey || uid != current.uid) {
            std::optional<QString> named;
            if (const auto config = backup.find("serverConfig"); config != backup.end() && config->is_object())
                named = json::string(*config, "server");
            // The question names the server from serverConfig, falling back to the top-level key
            // and then to an empty string; a missing uid is passed as 0.
            QCoro::Task<bool> asking = confirmOther(named.value_or(serverKey.value_or(QString())), uid.value_or(0));
            const bool yes = co_await std::move(asking);
            if (!yes)
                co_return std::nullopt;
        }
    }
    // The backup is moved away here, so every read of it has to come earlier.
    auto importing = LocalMessageStore::instance().importSnapshot(std::move(backup));
    co_return co_await importing;
}

} // namespace pm
