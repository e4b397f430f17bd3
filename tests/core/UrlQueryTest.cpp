// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UrlQuery.h"

#include <gtest/gtest.h>

using namespace pm;

namespace {

TEST(UrlQueryTest, ItemsGoOutAsUriComponentsInTheirPlace)
{
    struct Case {
        const char *name;
        QString url;
        QueryItems set;
        QString query; // as it goes on the wire
    };
    const Case cases[] = {
        {"plain", "http://h/x", {{"v", "3"}}, "v=3"},
        // '+' must not reach a server literally: it would read it as a space.
        {"reserved characters", "http://h/x", {{"t", "a+b/c d&e=f,g:?#%"}}, "t=a%2Bb%2Fc%20d%26e%3Df%2Cg%3A%3F%23%25"},
        {"non-ascii key and value", "http://h/x", {{"ü k", "größe"}}, "%C3%BC%20k=gr%C3%B6%C3%9Fe"},
        {"empty value", "http://h/x", {{"n", ""}}, "n="},
        {"unreserved stay", "http://h/x", {{"a", "~._-AZaz09"}}, "a=~._-AZaz09"},
        {"an existing key keeps its place",
         "http://h/x?keep=1&two=old&z=9",
         {{"two", "2"}, {"new", "x"}},
         "keep=1&two=2&z=9&new=x"},
        {"existing items are encoded the same way", "http://h/x?a=b+c&d=%2F", {{"e", "f"}}, "a=b%2Bc&d=%2F&e=f"},
        {"only the first of a repeated key", "http://h/x?k=1&k=2", {{"k", "3"}}, "k=3&k=2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QueryItems items = queryItemsOf(QUrl(c.url));
        for (const auto &[key, value] : c.set)
            setQueryItem(items, key, value);
        const QUrl out = withQueryItems(QUrl(c.url), items);
        EXPECT_EQ(out.query(QUrl::FullyEncoded), c.query);
        EXPECT_EQ(out.path(), QStringLiteral("/x"));
        // What the server decodes is what was set.
        for (const auto &[key, value] : c.set)
            EXPECT_TRUE(queryItemsOf(out).contains({key, value})) << key.toStdString();
    }
}

} // namespace
