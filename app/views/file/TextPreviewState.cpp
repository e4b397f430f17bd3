// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextPreviewState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/transfer/FileInfoService.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace pm {

namespace {
// Loads the beginning of a text file for preview: the given bytes win over a cached file, and the
// URL is fetched only when neither gave any content. The setters and retry all end in restart,
// which marks the state as loading and queues a load on the event loop. The load decodes on a
// worker thread, then publishes text, truncation and status together. m_generation numbers the
// loads, so one that finds a newer load started ends without publishing.
const LocalizedText kTexts[] = {
    {"retry", "Retry", "重试", "重試"},
    {"download", "Download", "下载", "下載"},
    {"truncated", "Only the first 512 KiB is shown. Download the file to see all of it.",
     "仅显示前 512 KiB，下载文件以查看全部内容。", "唯示前 512 KiB，下載其檔以觀全文。"},
};

/// The first `cap` bytes of a file, and whether there was more.
std::optional<std::pair<QByteArray, bool>> readStart(const QString &path, qsizetype cap)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the cap is enough to reveal a longer file: 524288 bytes count as complete in
    // textPreviewOf, 524289 as truncated.
    QByteArray bytes = file.read(cap + 1);
    // A null array alone may just mean that there was nothing to read. Only together with a file
    // error is it a failure, so an empty file gives an empty preview.
    if (bytes.isNull() && file.error() != QFileDevice::NoError)
        return std::nullopt;
    return std::pair{bytes, bytes.size() > cap};
}
} // namespace

TextPreviewContent textPreviewOf(const QByteArray &bytes)
{
    if (bytes.size() <= kTextPreviewBytes)
        return {QString::fromUtf8(bytes), false};
    // The byte at end is the first one left out. If a three-byte character starts at 524287, the
    // byte at 524288 is a continuation, so end moves to 524287 and the whole character is dropped.
    // The limit of four steps stops malformed input from pulling the cut back further.
    qsizetype end = kTextPreviewBytes;
    // Step back over continuation bytes so the cut never splits a character.
    while (end > 0 && end > kTextPreviewBytes - 4 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    return {QString::fromUtf8(bytes.constData(), end), true};
}

TextPreviewState::TextPreviewState(QObject *parent)
    : TextPreviewState(
        [](QString url) -> QCoro::Task<QByteArray> {
            const HttpResponse response = co_await PmApiClient::instance().get(url);
            // Throwing here makes load end as "failed"; otherwise the body of an error reply would
            // be shown as the file's text.
            if (response.status < 200 || response.status > 299)
                throw TextFetchFailure(response.status, url);
            co_return response.body;
        },
        parent)
{}

TextPreviewState::TextPreviewState(Fetch fetch, QObject *parent) : QObject(parent), m_fetch(std::move(fetch))
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &TextPreviewState::textsChanged);
    restart();
}

void TextPreviewState::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit sourceChanged();
    restart();
}

void TextPreviewState::setBytes(const QByteArray &bytes)
{
    if (bytes == m_bytes)
        return;
    m_bytes = bytes;
    emit sourceChanged();
    restart();
}

void TextPreviewState::setCachedFile(const QString &path)
{
    if (path == m_cachedFile)
        return;
    m_cachedFile = path;
    emit sourceChanged();
    restart();
}

QVariantMap TextPreviewState::texts() const { return L10n::instance().texts(kTexts); }

void TextPreviewState::retry() { restart(); }

void TextPreviewState::restart()
{
    // The previous text and truncated flag stay in place until a load succeeds, so a view has to
    // go by the status.
    m_status = QStringLiteral("loading");
    emit changed();
    // Properties set together at creation start one load, after the last of them.
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the load starts, so a source change while that load is suspended can
            // queue another one.
            m_queued = false;
            runDetached(load(++m_generation), QStringLiteral("TextFilePreview.load"));
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> TextPreviewState::load(int generation)
{
    // The object can be destroyed while the coroutine is suspended; the QPointer then turns null.
    QPointer self(this);
    std::optional<TextPreviewContent> content;
    if (!m_bytes.isEmpty()) {
        QFuture<TextPreviewContent> decoding = QtConcurrent::run([b = m_bytes] { return textPreviewOf(b); });
        content = co_await decoding;
    } else if (!m_cachedFile.isEmpty()) {
        QFuture<std::optional<TextPreviewContent>> reading = QtConcurrent::run(
            [path = m_cachedFile]() -> std::optional<TextPreviewContent> {
                const auto start = readStart(path, kTextPreviewBytes);
                if (!start)
                    return std::nullopt;
                return textPreviewOf(start->first);
            });
        content = co_await reading;
        if (!content)
            appLogger().error(QStringLiteral("Failed to read cached text file"), m_cachedFile);
    }
    // self is tested first, because m_generation can't be read once the object is gone.
    if (!self || generation != m_generation)
        co_return;
    // A cached file that could not be read also gets here, so the URL serves as its fallback.
    if (!content && !m_url.isEmpty()) {
        try {
            QCoro::Task<QByteArray> fetching = m_fetch(m_url);
            QByteArray body = co_await std::move(fetching);
            if (!self || generation != m_generation)
                co_return;
            QFuture<TextPreviewContent> decoding = QtConcurrent::run(
                [b = std::move(body)] { return textPreviewOf(b); });
            content = co_await decoding;
        } catch (...) {
            // The exception ends here and content stays empty, which becomes "failed" below.
            appLogger().warning(QStringLiteral("TextFilePreview.load failed"), currentFailureText());
        }
    }
    if (!self || generation != m_generation)
        co_return;
    if (content) {
        m_text = content->text;
        m_truncated = content->truncated;
        m_status = QStringLiteral("ready");
    } else {
        m_status = QStringLiteral("failed");
    }
    emit changed();
}

} // namespace pm
