// SPDX-License-Identifier: GPL-3.0-or-later
#include "PickFromServerState.h"
#include "ServerFiles.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"

#include <QPointer>

#include <exception>

namespace pm {

namespace {
// Holds the state of a sheet that lists the user's uploaded files and narrows them by a search
// text. Opening or retrying starts a load, whose result fills the full list; the filtered list is
// derived from it and supplies the rows and the record lookup. Each load carries a generation
// number, and only the newest may write its result.
const LocalizedText kTexts[] = {
    {"title", "Pick from Server", "从服务器选择", "從服務器選擇"},
    {"searchHint", "Search files...", "搜索文件...", "尋文件..."},
    {"loadFailed", "Failed to load files", "加载文件失败", "加載文件未成"},
    {"retry", "Retry", "重试", "重試"},
    {"noMatch", "No matching files", "没有匹配的文件", "無匹配的文件"},
    {"noFiles", "No uploaded files yet", "还没有上传过的文件", "尚無上傳過的文件"},
    {"close", "Close", "关闭", "關閉"},
};

} // namespace

PickFromServerState::PickFromServerState(QObject *parent) : QObject(parent)
{
    // The empty-list text is announced through changed() rather than textsChanged(), so a language
    // switch has to emit both.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit changed();
    });
}

void PickFromServerState::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    refilter();
}

void PickFromServerState::refilter()
{
    m_shown = filterServerFiles(m_files, m_query);
    emit changed();
}

QVariantList PickFromServerState::rows() const
{
    const std::optional<SessionContext> session = AuthState::instance().sessionContext();
    const QString base = session ? session->baseUrl : QString();
    QVariantList out;
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        QVariantMap row = serverFileRow(m_shown.at(i), base);
        // The index refers to the filtered list and is what record() expects back; it holds only
        // until the next refilter.
        row.insert(QStringLiteral("index"), static_cast<int>(i));
        out << row;
    }
    return out;
}

QString PickFromServerState::emptyText() const
{
    return lookupText(kTexts, m_query.isEmpty() ? QStringLiteral("noFiles") : QStringLiteral("noMatch"));
}

QVariantMap PickFromServerState::texts() const { return L10n::instance().texts(kTexts); }

void PickFromServerState::open()
{
    if (m_opened)
        return;
    m_opened = true;
    retry();
}

// Raising the generation makes a load still under way stale, so a slow earlier answer can't
// overwrite this one. Setting m_opened also keeps a later open() from loading again.
void PickFromServerState::retry()
{
    m_opened = true;
    m_status = QStringLiteral("loading");
    emit changed();
    runDetached(load(++m_generation), QStringLiteral("PickFromServerDialog.load"));
}

QCoro::Task<void> PickFromServerState::load(int generation)
{
    QPointer self(this);
    std::exception_ptr failure;
    QList<QVariantMap> files;
    try {
        QCoro::Task<QList<QVariantMap>> loading = loadMyServerFiles();
        files = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // The object may be gone after the wait, so self is tested before m_generation is read.
    if (!self || generation != m_generation)
        co_return;
    if (failure) {
        appLogger().error(QStringLiteral("getUserFiles failed"), describeFailure(failure));
        // The old files go before refilter(), which also emits the change, so a failed load shows
        // no rows from an earlier one.
        m_files.clear();
        m_status = QStringLiteral("failed");
        refilter();
        co_return;
    }
    m_files = std::move(files);
    m_status = QStringLiteral("ready");
    refilter();
}

QVariantMap PickFromServerState::record(int index) const
{
    return index >= 0 && index < m_shown.size() ? m_shown.at(index) : QVariantMap();
}

} // namespace pm
