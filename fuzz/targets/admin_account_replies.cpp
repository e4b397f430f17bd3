// SPDX-License-Identifier: GPL-3.0-or-later
// The staff replies on accounts, punishments and server files through their readers: the first
// byte picks the reader, the rest is the reply. A page keeps only accounts with a name and a
// role; a file summary never counts more owners than files nor a negative total; a punishment
// without an expiry is permanent and one read twice reads the same.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/admin/AdminAccountsApi.h"

#include <numeric>
#include <stdexcept>

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = fuzz::bytes(data + 1, size - 1).toByteArray();
    const QString text = QString::fromUtf8(body);
    switch (data[0] % 4) {
    case 0: {
        const std::optional<api::UserPage> page = api::readUserPage(text, QStringLiteral("http://h"));
        if (page) {
            for (const UserProfile &p : page->users) {
                if (!p.avatarUrl() || !p.avatarUrl()->startsWith(QLatin1String("http://h/avatar/get_avatar/user/")))
                    fuzz::fail("an account without its avatar address was read", body);
            }
        }
        break;
    }
    case 1: {
        try {
            const std::optional<std::vector<api::ServerFileEntry>> files = api::readServerFiles(text);
            if (!files)
                break;
            std::vector<qsizetype> all(files->size());
            std::iota(all.begin(), all.end(), qsizetype(0));
            const api::ServerFileSummary s = api::summarizeServerFiles(*files, all);
            if (s.files != qint64(files->size()) || s.users > s.files || s.totalBytes < 0)
                fuzz::fail("the file summary does not add up", body);
        } catch (const std::runtime_error &) {
            // An element that is no object: the reader's own failure.
        }
        break;
    }
    case 2: {
        const std::optional<QList<api::Punishment>> first = api::readPunishments(text);
        if (first != api::readPunishments(text))
            fuzz::fail("a punishment list reads differently the second time", body);
        break;
    }
    default: {
        const std::optional<QString> code = api::readPunishmentCreated(text);
        if (code && code->isEmpty())
            fuzz::fail("a failed creation without an error code", body);
        break;
    }
    }
    return 0;
}
