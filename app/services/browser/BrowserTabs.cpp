// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserTabs.h"

#include <QUuid>

namespace pm {

namespace {

/// Until the web view exists there is no page to keep: the handle only has its identity.
class EmptyKeepAlive : public KeepAliveHandle {
public:
    [[nodiscard]] QString id() const override { return m_id; }
    QCoro::Task<void> release() override { co_return; }

private:
    // Runs for each object built, so two handles never share an identity even though neither holds
    // a page.
    QString m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

} // namespace

// The handle must not be null, because keepAlive() dereferences it unchecked; makeKeepAlive
// guarantees that for tabs made by addTab.
BrowserTab::BrowserTab(int id, QString url, FindInPage::OnResult onFindResult,
                       std::unique_ptr<KeepAliveHandle> keepAlive)
    : url(std::move(url)), m_id(id), m_find(std::move(onFindResult)), m_keepAlive(std::move(keepAlive)),
      m_progress(std::make_unique<TabProgress>())
{}

std::shared_ptr<BrowserTab> BrowserTabManager::currentTab() const
{
    if (m_tabs.empty())
        return nullptr;
    // Relies on the index being inside the list whenever the list is not empty, which addTab,
    // setCurrentIndex and closeTabAt maintain.
    return m_tabs.at(size_t(m_currentIndex));
}

std::unique_ptr<KeepAliveHandle> BrowserTabManager::makeKeepAlive() const
{
    if (m_keepAliveFactory) {
        // A factory may return null; the empty handle then stands in, so callers always get an
        // object.
        if (std::unique_ptr<KeepAliveHandle> handle = m_keepAliveFactory())
            return handle;
    }
    return std::make_unique<EmptyKeepAlive>();
}

std::shared_ptr<BrowserTab> BrowserTabManager::addTab(const QString &url, FindInPage::OnResult onFindResult)
{
    // Ids only count up and are not reused after a close, so a new tab's viewKey cannot repeat
    // that of a closed one.
    auto tab = std::make_shared<BrowserTab>(m_nextId++, url, std::move(onFindResult), makeKeepAlive());
    m_tabs.push_back(tab);
    m_currentIndex = int(m_tabs.size()) - 1;
    return tab;
}

std::optional<int> BrowserTabManager::indexOfUrl(const QString &url) const
{
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i]->url == url)
            return int(i);
    }
    return std::nullopt;
}

QCoro::Task<void> BrowserTabManager::dispose(std::shared_ptr<BrowserTab> tab)
{
    // The progress object outlives the wait for the release; only afterwards does
    // progressNotifier() turn null.
    co_await tab->keepAlive().release();
    tab->m_progress.reset();
}

QCoro::Task<void> BrowserTabManager::closeTabAt(int index)
{
    if (index < 0 || index >= int(m_tabs.size()))
        co_return;
    // This copy keeps the tab alive after the erase, until dispose has finished with it.
    std::shared_ptr<BrowserTab> removed = m_tabs.at(size_t(index));
    m_tabs.erase(m_tabs.begin() + index);
    if (m_tabs.empty()) {
        m_currentIndex = 0;
    } else {
        // With tabs A, B, C and C current (2), closing A gives index 1, still C. Closing C itself
        // leaves 2 past the end, so the check below moves it to 1, B. Closing a current tab in the
        // middle keeps the index, and its right neighbour becomes current.
        if (index < m_currentIndex)
            --m_currentIndex; // the same tab stays current
        if (m_currentIndex >= int(m_tabs.size()))
            m_currentIndex = int(m_tabs.size()) - 1;
    }
    co_await dispose(std::move(removed));
}

QCoro::Task<void> BrowserTabManager::resetTab(std::shared_ptr<BrowserTab> tab)
{
    if (!tab)
        co_return;
    if (tab->controller) {
        co_await tab->keepAlive().release();
        tab->m_keepAlive = makeKeepAlive();
        tab->controller = nullptr;
    }
    // Changes the tab's viewKey, for example from "3-0" to "3-1", while its id and place in the
    // list stay.
    ++tab->generation;
    tab->isLoading = false;
    tab->progress = 0;
    // Null if the tab was closed, which can also happen during the wait above.
    if (tab->m_progress)
        tab->m_progress->setValue(0.0);
    tab->hasError = false;
    tab->errorText.reset();
    tab->themeColor.reset();
}

QCoro::Task<void> BrowserTabManager::closeAll()
{
    std::vector<std::shared_ptr<BrowserTab>> closing;
    // Empties the list before the first wait. A tab added while the old ones are being released
    // lands in the new list and is not closed.
    closing.swap(m_tabs);
    m_currentIndex = 0;
    for (std::shared_ptr<BrowserTab> &tab : closing)
        co_await dispose(std::move(tab));
}

} // namespace pm
