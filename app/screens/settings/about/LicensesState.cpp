// SPDX-License-Identifier: GPL-3.0-or-later
#include "LicensesState.h"

#include "CopyFeedback.h"

#include "core/Detached.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/links/LinkOpener.h"

#include <QUrl>

namespace pm {

namespace {

// Keeps the full package list beside a model that holds the rows matching the search text. Each
// new query filters the full list again and replaces the model's rows, then one signal refreshes
// the query, the count and its line. Row numbers passed in from the view refer to the filtered
// model, not to the full list. Localized texts are looked up when read, so a language change only
// has to emit the signals.
const LocalizedText kTexts[] = {
    {"title", "Open Source Licenses", "开源许可证", "開源之許"},
    {"searchHint", "Search packages...", "搜索包...", "索包…"},
    {"count", "%1 packages", "%1 个包", "%1 包"},
    {"empty", "No packages found", "未找到包", "未得包"},
    {"versionLine", "Version: %1", "版本: %1", "版本: %1"},
    {"description", "Description", "描述", "描述"},
    {"licenseType", "License Type", "许可证类型", "許可之類"},
    {"links", "Links", "链接", "鏈接"},
    {"homepage", "Homepage", "主页", "主頁"},
    {"repository", "Repository", "仓库", "倉庫"},
    {"licenseText", "License Text", "许可证文本", "許可之文"},
    {"copyTooltip", "Copy to clipboard", "复制到剪贴板", "複至剪貼板"},
    {"copied", "License text copied to clipboard", "许可证文本已复制到剪贴板", "許可之文已複至剪貼板"},
};

using about::DependencyRecord;

} // namespace

// A record without a version gives an empty string for its role, whereas LicensesState::details()
// leaves the entry out.
DependencyListModel::DependencyListModel(QObject *parent)
    : RecordListModel(
        {{NameRole, "name", [](const DependencyRecord &r) { return QVariant(r.name); }},
         {DescriptionRole, "description", [](const DependencyRecord &r) { return QVariant(r.description); }},
         {VersionRole, "version", [](const DependencyRecord &r) { return QVariant(r.version.value_or(QString())); }},
         {SpdxRole, "spdx", [](const DependencyRecord &r) { return QVariant(r.spdxIdentifiers); }}},
        [](const DependencyRecord &r) { return r.name; }, parent)
{}

LicensesState::LicensesState(QObject *parent) : LicensesState(about::dependencyRecords(), parent) {}

LicensesState::LicensesState(QList<DependencyRecord> all, QObject *parent)
    : QObject(parent), m_all(std::move(all)), m_model(std::make_unique<DependencyListModel>())
{
    // The parameter has been moved from by now, so the rows come from m_all.
    m_model->setRows(m_all);
    connect(&L10n::instance(), &L10n::languageChanged, this, &LicensesState::textsChanged);
    // countLine is localized but notifies through changed, so textsChanged alone would leave it in
    // the old language.
    connect(&L10n::instance(), &L10n::languageChanged, this, &LicensesState::changed);
}

QVariantMap LicensesState::texts() const { return L10n::instance().texts(kTexts); }

void LicensesState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // Filtering starts from m_all, not from the rows shown, so a shorter query brings packages
    // back. The rows are set before the signal because shownCount and countLine read the model.
    m_model->setRows(about::matchingRecords(m_all, query));
    emit changed();
}

QString LicensesState::countLine() const
{
    return L10n::instance().text(kTexts, QStringLiteral("count")).arg(shownCount());
}

QVariantMap LicensesState::details(int row) const
{
    // The row comes from the view and may lie outside the list after a search has shortened it;
    // the result is then an empty map.
    if (row < 0 || row >= m_model->rowCount())
        return {};
    const DependencyRecord &r = m_model->at(row);
    QVariantMap map{{QStringLiteral("name"), r.name},
                    {QStringLiteral("description"), r.description},
                    {QStringLiteral("spdx"), r.spdxIdentifiers}};
    // Optional values get a key only when present, so the view can tell a missing one by its
    // absent key.
    if (r.version)
        map.insert(QStringLiteral("versionLine"),
                   L10n::instance().text(kTexts, QStringLiteral("versionLine")).arg(*r.version));
    if (r.homepage)
        map.insert(QStringLiteral("homepage"), *r.homepage);
    if (r.repository)
        map.insert(QStringLiteral("repository"), *r.repository);
    if (r.licenseText)
        map.insert(QStringLiteral("licenseText"), *r.licenseText);
    return map;
}

void LicensesState::openLink(QObject *context, const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // A bare host name parses as a valid relative URL, so validity alone is not enough; without a
    // scheme the call does nothing.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    LinkOpener::instance().openLink(context ? context : this, url.toString());
}

void LicensesState::copyLicense(int row)
{
    // The range test has to come before at(row), and the licence test keeps the dereference below
    // valid.
    if (row < 0 || row >= m_model->rowCount() || !m_model->at(row).licenseText)
        return;
    // The text is copied into the coroutine's own parameter, so a search that replaces the rows
    // meanwhile does not affect it.
    runDetached(
        about::copyWithFeedback(*m_model->at(row).licenseText, L10n::instance().text(kTexts, QStringLiteral("copied"))),
        QStringLiteral("LicensesPage.copyWithFeedback"));
}

} // namespace pm
