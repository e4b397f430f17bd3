// SPDX-License-Identifier: GPL-3.0-or-later
// A content-disposition line, a newline, then a file-information reply body. The header's name
// is read and made a file name; the body read for a hash. A reply gives a record only for a
// non-empty JSON object, always for the hash asked; a safe name is never empty, ".", "..",
// longer than the limit, nor holds a separator or a control character, and stays as it is
// when made safe again.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/transfer/FileInfoService.h"
#include "services/transfer/FileNames.h"

using namespace pm;

namespace {

const QString kHash = QStringLiteral("0f9e8d7c");

void checkSafe(const QString &raw)
{
    const std::optional<QString> safe = sanitizeFileName(raw);
    if (!safe)
        return;
    if (safe->isEmpty() || *safe == QLatin1String(".") || *safe == QLatin1String(".."))
        fuzz::fail("a refused name came through", safe->toUtf8());
    if (safe->toUtf8().size() > kMaxFileNameBytes)
        fuzz::fail("a safe name is over the byte limit", safe->toUtf8());
    for (const QChar c : *safe) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            fuzz::fail("a safe name holds a separator or a control character", safe->toUtf8());
    }
    if (sanitizeFileName(*safe) != safe)
        fuzz::fail("a safe name changed when made safe again", safe->toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size).toByteArray();
    const qsizetype newline = input.indexOf('\n');
    const QByteArray header = newline < 0 ? input : input.left(newline);
    const QByteArray body = newline < 0 ? QByteArray() : input.mid(newline + 1);

    const std::optional<QString> name = FileInfoService::contentDispositionName(header);
    if (name && name->isEmpty())
        fuzz::fail("a disposition gave an empty name", header);
    checkSafe(name.value_or(QString::fromUtf8(header)));

    HttpResponse response;
    response.headers = {{"content-disposition", header}, {"content-type", body.left(64)}};
    const FileAttachmentInfo fromHeaders = FileInfoService::infoFromHeaders(response, kHash);
    if (fromHeaders.fileHash != kHash || fromHeaders.blurhash || fromHeaders.hasThumb)
        fuzz::fail("a header record holds more than the headers give");

    const std::optional<FileAttachmentInfo> info = FileInfoService::parseFileInfoReply(body, kHash);
    const std::optional<Json> parsed = json::parse(QByteArrayView(QString::fromUtf8(body).toUtf8()));
    const bool object = parsed && parsed->is_object() && !parsed->empty();
    if (info.has_value() != object)
        fuzz::fail("a reply was read as a record exactly when it was no non-empty object", body);
    if (info && info->fileHash != kHash)
        fuzz::fail("a record names another hash", info->fileHash.toUtf8());
    if (info)
        checkSafe(info->fileName);
    return 0;
}
