// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerEditing.h"

#include "core/Json.h"
#include "models/RecordReaders.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/ServerInfoFetch.h"
#include "services/api/session/AuthState.h"

#include <algorithm>

#include <memory>

namespace pm {

namespace {
// Holds the rules behind sticker editing: which credentials the calls use, which codes are valid,
// what an upload reply yields and how large a file may be. The validity checks and the code made
// from a file name share one character test, so both follow the same alphabet. Session and server
// details are read from shared service objects at each call, not kept here.
bool isCodeChar(QChar c, bool dashAllowed)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'
        || (dashAllowed && c == u'-');
}

bool allCodeChars(const QString &text, bool dashAllowed)
{
    // all_of is true for an empty range, so empty text has to be refused first.
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return isCodeChar(c, dashAllowed); });
}
} // namespace

std::optional<StickerCredentials> stickerCredentials()
{
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> password = auth.password();
    if (!uid || !password)
        return std::nullopt;
    return StickerCredentials{*uid, *password};
}

QString defaultStickerCode(const QString &fileName)
{
    const qsizetype dot = fileName.indexOf(u'.');
    QString code = dot < 0 ? fileName : fileName.left(dot);
    // Works on UTF-16 units: an emoji stored as a surrogate pair becomes two dashes.
    for (QChar &c : code) {
        if (!isCodeChar(c, true))
            c = u'-';
    }
    return code;
}

bool isValidStickerPrefix(const QString &prefix) { return allCodeChars(prefix, false); }

bool isValidStickerSlug(const QString &slug) { return allCodeChars(slug, true); }

std::optional<QString> uploadedStickerHash(const Json &reply)
{
    const Json *hash = rec::get(reply, "hash");
    if (!hash)
        return std::nullopt;
    QString text;
    // A float or a boolean matches neither branch, leaves text empty and gives none; the integer
    // 123 gives "123".
    if (hash->is_string())
        text = json::toQt(hash->get<std::string>());
    else if (hash->is_number_integer())
        text = QString::fromStdString(hash->dump());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QCoro::Task<qint64> maxStickerSize(QString baseUrl)
{
    std::shared_ptr<const ServerInfo> info = PmApiClient::instance().serverInfo();
    if (!info) {
        QCoro::Task<std::optional<ServerInfo>> fetching = api::fetchServerInfo(baseUrl);
        const std::optional<ServerInfo> fetched = co_await std::move(fetching);
        if (!fetched)
            co_return kDefaultMaxStickerSize;
        info = std::make_shared<const ServerInfo>(*fetched);
    }
    // Zero or a negative limit counts as none named and gives the default, 10485760 bytes.
    co_return info->max_sticker_size > 0 ? info->max_sticker_size : kDefaultMaxStickerSize;
}

} // namespace pm
