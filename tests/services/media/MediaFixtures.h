// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Media files made at test time: WAV by sox, WebM by libmpv's own encoder over a generated
// test picture (make_media), so no binary fixture is kept in the tree.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace pm::test {

/// A sine tone of the given length; empty when sox failed.
inline QByteArray makeWav(const QString &path, double seconds, int rate = 8000)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"),
               QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), path, QStringLiteral("synth"),
               QString::number(seconds), QStringLiteral("sine"), QStringLiteral("440")});
    if (!sox.waitForFinished(30'000) || sox.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A VP8 WebM of the moving test picture (withSound: and a tone); empty when encoding failed.
/// libmpv's encoder keeps one allocation for good, so it runs in a helper process whose leak check
/// is off.
inline QByteArray makeWebm(const QString &path, int width, int height, double seconds, bool withSound = false)
{
    QProcess maker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    maker.setProcessEnvironment(env);
    maker.start(QString::fromLocal8Bit(PM_MAKE_MEDIA),
                QStringList{path, QString::number(width), QString::number(height), QString::number(seconds)}
                    + (withSound ? QStringList{QStringLiteral("sound")} : QStringList{}));
    if (!maker.waitForFinished(120'000) || maker.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace pm::test
