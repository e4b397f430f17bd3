// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/CommandLine.h"

#include <gtest/gtest.h>

using namespace pm;

namespace {

QString text(const char *s) { return QString::fromUtf8(s); }

TEST(CommandLineTest, ReadsTheProgramsOwnOptionsAndLeavesTheRestAlone)
{
    struct Case {
        const char *name;
        QStringList arguments; // after the program's name
        QString home, server, serverName;
        bool help = false, version = false;
    };
    const Case cases[] = {
        {"none", {}, {}, {}, {}},
        {"separate values",
         {"--server", "http://h:1", "--server-name", "Demo", "--home", "/tmp/p"},
         "/tmp/p",
         "http://h:1",
         "Demo"},
        {"joined values",
         {"--server=http://h:1", "--server-name=Demo", "--home=/tmp/p"},
         "/tmp/p",
         "http://h:1",
         "Demo"},
        {"name is trimmed, the url is not",
         {"--server", " http://h ", "--server-name", "  Office  "},
         {},
         " http://h ",
         "Office"},
        {"last one counts", {"--server", "http://a", "--server=http://b"}, {}, "http://b", {}},
        {"empty joined value", {"--server=", "--home="}, {}, {}, {}},
        {"value missing at the end", {"--home", "/tmp/p", "--server"}, "/tmp/p", {}, {}},
        {"Qt's own options around them",
         {"-platform", "offscreen", "--server", "http://h", "-reverse", "-style=Fusion", "-qmljsdebugger=port:1"},
         {},
         "http://h",
         {}},
        {"unknown options do not stop the rest",
         {"--frobnicate", "--later=1", "-verbose", "-hv", "positional", "--server", "http://h"},
         {},
         "http://h",
         {}},
        {"one dash is not our long option", {"-server", "http://h", "-help", "-version"}, {}, {}, {}},
        {"help", {"--help", "--server", "http://h"}, {}, "http://h", {}, true},
        {"version", {"--version"}, {}, {}, {}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine parsed = CommandLine::parse(QStringList{text("pellmar_client")} + c.arguments);
        EXPECT_EQ(parsed.home, c.home);
        EXPECT_EQ(parsed.server, c.server);
        EXPECT_EQ(parsed.serverName, c.serverName);
        EXPECT_EQ(parsed.help, c.help);
        EXPECT_EQ(parsed.version, c.version);
    }
    // The first argument is the program, whatever it looks like; no arguments at all is no option.
    EXPECT_TRUE(CommandLine::parse({text("--server"), text("http://h")}).server.isEmpty());
    EXPECT_TRUE(CommandLine::parse({}).server.isEmpty());
}

TEST(CommandLineTest, HelpNamesEveryOption)
{
    const QString help = CommandLine::helpText();
    for (const char *option : {"--home <dir>", "--server <url>", "--server-name <name>", "--help", "--version"})
        EXPECT_TRUE(help.contains(text(option))) << option << "\n" << help.toStdString();
}

} // namespace
