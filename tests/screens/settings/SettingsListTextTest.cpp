// SPDX-License-Identifier: GPL-3.0-or-later
// The one-per-line lists of the trusted domains and the IP override dialogs.
#include "screens/settings/SettingsListText.h"

#include <gtest/gtest.h>

// Checks how the text typed into the list dialogs is cut into pieces and how each piece is read as
// an IP address with an optional port. It goes from the splitter, through one entry at a time, to
// a whole list, on plain strings and without an application. PrintTo makes failures show a QString
// as quoted text; it stands in the global namespace because that is where GoogleTest looks for it
// for QString.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;
using namespace pm::settingsschema;

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

TEST(SettingsListText, PiecesSplitAtLinesAndCommasTrimmedWithBlanksDropped)
{
    // A comma and a line break both end a piece: the text gives three, and the empty line between
    // them gives none.
    EXPECT_EQ(splitListText(u("a.example, b.example\n\n  *.c.example  \n")),
              (QStringList{u("a.example"), u("b.example"), u("*.c.example")}));
    EXPECT_EQ(splitListText(u(" , \n ")), QStringList());
}

TEST(SettingsListText, IpOverrideEntriesReadAddressesAndPortsOrNothing)
{
    // One row of the table: the text typed, and the address and port expected from it.
    struct Case {
        const char *piece;
        const char *ip; // none: refused
        std::optional<int> port;
    };
    // Ports run from 1 to 65535 and take digits only. An IPv6 address needs brackets to carry a
    // port: without them "2001:db8::5" is all address, and its 5 is no port.
    for (const Case &c : {
             Case{"1.2.3.4", "1.2.3.4", std::nullopt},
             Case{"1.2.3.4:443", "1.2.3.4", 443},
             Case{" 10.0.0.1:1 ", "10.0.0.1", 1},
             Case{"10.0.0.1:65535", "10.0.0.1", 65535},
             Case{"[::1]:8443", "::1", 8443},
             Case{"[2001:db8::5]", "2001:db8::5", std::nullopt},
             Case{"2001:db8::5", "2001:db8::5", std::nullopt},
             Case{"1.2.3.4:0", nullptr, std::nullopt},
             Case{"1.2.3.4:65536", nullptr, std::nullopt},
             Case{"1.2.3.4:", nullptr, std::nullopt},
             Case{"1.2.3.4:44x", nullptr, std::nullopt},
             Case{"1.2.3.4:+44", nullptr, std::nullopt},
             Case{":443", nullptr, std::nullopt},
             Case{"example.com:443", nullptr, std::nullopt},
             Case{"1.2.3", nullptr, std::nullopt},
             Case{"0x7f.1", nullptr, std::nullopt},
             Case{"256.1.1.1", nullptr, std::nullopt},
             Case{"[::1]443", nullptr, std::nullopt},
             Case{"[::1", nullptr, std::nullopt},
             Case{"[1.2.3.4]:80", nullptr, std::nullopt},
             Case{"fe80::1%eth0", nullptr, std::nullopt},
             Case{"::1:443:", nullptr, std::nullopt},
         }) {
        const std::optional<IpOverrideEntry> entry = parseIpOverrideEntry(u(c.piece));
        if (!c.ip) {
            EXPECT_FALSE(entry.has_value()) << c.piece;
            // A refused piece has no entry, so the checks below must not be reached with it.
            continue;
        }
        ASSERT_TRUE(entry.has_value()) << c.piece;
        EXPECT_EQ(entry->ip, u(c.ip)) << c.piece;
        EXPECT_EQ(entry->port, c.port) << c.piece;
        // What is shown in the dialog reads back as the same entry.
        EXPECT_EQ(parseIpOverrideEntry(formatIpOverrideEntry(*entry)), entry) << c.piece;
    }
}

TEST(SettingsListText, OneBadPieceRefusesTheWholeList)
{
    // Commas and line breaks may be mixed, and the break at the end adds no blank entry.
    const IpOverrideEntriesText good = parseIpOverrideEntries(u("1.2.3.4:443, [::1]:80\n5.6.7.8\n"));
    EXPECT_FALSE(good.rejected.has_value());
    EXPECT_EQ(good.entries,
              (QList<IpOverrideEntry>{{u("1.2.3.4"), 443}, {u("::1"), 80}, {u("5.6.7.8"), std::nullopt}}));
    const IpOverrideEntriesText bad = parseIpOverrideEntries(u("1.2.3.4:443\nnot an ip\n5.6.7.8"));
    EXPECT_EQ(bad.rejected, u("not an ip"));
    EXPECT_TRUE(bad.entries.isEmpty());
}

} // namespace
