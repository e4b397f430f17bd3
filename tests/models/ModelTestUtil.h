// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Json.h"

#include <gtest/gtest.h>

#include <QString>

namespace pm::test {

// Parses a JSON fixture; a broken fixture fails the test at once.
inline Json J(const char *text)
{
    auto v = json::parse(QByteArrayView(text));
    if (!v)
        ADD_FAILURE() << "bad fixture: " << text;
    return v.value_or(Json());
}

inline std::string dumped(const Json &j) { return json::dump(j).toStdString(); }

} // namespace pm::test

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
