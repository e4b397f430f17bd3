// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace pm {

/// The program's own options, declared once and read by the runner (before the toolkit starts)
/// and by the library. Anything else on the command line, Qt's own options such as
/// `-platform offscreen` or an option this version does not know, is left alone rather than
/// refused, so that an older script still starts the program.
struct CommandLine {
    QString home;         ///< `--home DIR`: every file of the program below that folder
    QString server;       ///< `--server URL`: the server to select
    QString serverName;   ///< `--server-name NAME`, trimmed: the name of that server's entry
    bool help = false;    ///< `--help`
    bool version = false; ///< `--version`

    /// Reads `arguments` as the program got them, its own name first. Both `--name VALUE` and
    /// `--name=VALUE` are accepted; the last of a repeated option counts.
    [[nodiscard]] static CommandLine parse(const QStringList &arguments);
    [[nodiscard]] static QStringList fromArgv(int argc, char **argv);

    /// What `--help` prints.
    [[nodiscard]] static QString helpText();
};

} // namespace pm
