// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace pm {

namespace {

struct Options {
    // Long names only: a single letter would turn a one-dash word such as -reverse (Qt's) or
    // an unknown -verbose into a request, since one-dash words read as bundled letters.
    QCommandLineOption home{QStringLiteral("home"), QStringLiteral("Keep every file of the program below <dir>."),
                            QStringLiteral("dir")};
    QCommandLineOption server{QStringLiteral("server"), QStringLiteral("Select the server at <url>."),
                              QStringLiteral("url")};
    QCommandLineOption serverName{QStringLiteral("server-name"),
                                  QStringLiteral("Name the entry of the --server server <name>."),
                                  QStringLiteral("name")};
    QCommandLineOption help{QStringLiteral("help"), QStringLiteral("Show these options and quit.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Show the version and quit.")};

    explicit Options(QCommandLineParser &parser) { parser.addOptions({home, server, serverName, help, version}); }
};

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine out;
    if (arguments.isEmpty())
        return out;
    QCommandLineParser parser;
    const Options options(parser);
    // Unknown options only make parse() answer false; the known ones are read all the same.
    (void)parser.parse(arguments);
    out.home = parser.value(options.home);
    out.server = parser.value(options.server);
    out.serverName = parser.value(options.serverName).trimmed();
    out.help = parser.isSet(options.help);
    out.version = parser.isSet(options.version);
    return out;
}

QStringList CommandLine::fromArgv(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

QString CommandLine::helpText()
{
    QCommandLineParser parser;
    const Options options(parser);
    return parser.helpText();
}

} // namespace pm
