// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsSearch.h"

#include "services/l10n/L10n.h"

#include <QHash>

namespace pm::settingsschema {

namespace {

// Finds settings by a typed query. searchSettings trims and lower-cases the query, then scans the
// texts that searchTexts builds through settingSearchText and keeps until the language changes. An
// item whose text misses can still match by its key, through the words the synonym table gives for
// the whole query. The cached lists run in parallel, so one index means the same item in each, and
// the hits point into the schema instead of copying it.
struct Synonym {
    const char16_t *query;
    std::initializer_list<const char16_t *> words;
};

const Synonym kSynonyms[] = {
    {u"深色", {u"theme"}},
    {u"暗色", {u"theme"}},
    {u"夜间", {u"theme"}},
    {u"dark", {u"theme"}},
    {u"字体", {u"font"}},
    {u"font", {u"font"}},
    {u"语言", {u"language"}},
    {u"language", {u"language"}},
    {u"通知", {u"notification"}},
    {u"隐私", {u"privacy"}},
    {u"声音", {u"voice", u"sound", u"audio"}},
    {u"语音", {u"voice", u"audio"}},
};

// The search texts of one language, worked out once: a keystroke then costs the scan alone.
struct SearchTexts {
    QString language;
    QList<QString> texts;     // one per top-level item, in schema order
    QList<QString> lowerKeys; // the same order
    QList<SettingsSearchHit> hits;
};

const SearchTexts &searchTexts()
{
    static SearchTexts cache;
    // Makes the first call fill the cache whatever the language code is.
    static bool built = false;
    const QString language = L10n::instance().language();
    if (!built || cache.language != language) {
        cache = SearchTexts{language, {}, {}, {}};
        for (const SettingsSchemaCategory &c : settingsSchema()) {
            for (const SettingsSchemaItem &i : c.items) {
                cache.texts.append(settingSearchText(c, i));
                cache.lowerKeys.append(i.key.toLower());
                cache.hits.append({&c, &i});
            }
        }
        built = true;
    }
    return cache;
}

} // namespace

// Compares the whole query, so "dark" gives "theme" but "dark mode" gives nothing; "Dark" must
// already be lower-cased.
QStringList settingsSearchSynonyms(const QString &normalisedQuery)
{
    for (const Synonym &s : kSynonyms) {
        if (normalisedQuery == QStringView(s.query)) {
            QStringList out;
            for (const char16_t *w : s.words)
                out.append(QString::fromUtf16(w));
            return out;
        }
    }
    return {};
}

QString settingSearchText(const SettingsSchemaCategory &category, const SettingsSchemaItem &item)
{
    // Including the category title lets a category's name find all its items. The line breaks keep
    // a one-line query from matching across two fields.
    QString text = settingsText(item.titleKey) + u'\n' + item.key + u'\n' + settingsCategoryTitle(category.titleKey)
        + u'\n';
    if (item.descKey)
        text += settingsText(*item.descKey) + u'\n';
    for (const SettingsOption &o : item.options.value_or(QList<SettingsOption>{}))
        text += optionLabel(item, o) + u'\n';
    return text.toLower();
}

QList<SettingsSearchHit> searchSettings(const QString &query)
{
    const QString normalised = query.trimmed().toLower();
    // An empty string is contained in every text, so a blank query would otherwise list all items.
    if (normalised.isEmpty())
        return {};
    const QStringList words = settingsSearchSynonyms(normalised);
    const SearchTexts &all = searchTexts();
    QList<SettingsSearchHit> hits;
    for (qsizetype i = 0; i < all.texts.size(); ++i) {
        bool hit = all.texts.at(i).contains(normalised);
        for (qsizetype w = 0; !hit && w < words.size(); ++w)
            hit = all.lowerKeys.at(i).contains(words.at(w));
        if (hit)
            hits.append(all.hits.at(i));
    }
    return hits;
}

} // namespace pm::settingsschema
