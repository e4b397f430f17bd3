// SPDX-License-Identifier: GPL-3.0-or-later
// What every fuzz target shares: one Qt application, a private home folder, a quiet logger,
// and a way to report a broken invariant as a finding.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace pm::fuzz {

/// Creates the QCoreApplication (once), a temporary home folder for every file the code under
/// test writes, and silences the logger's echo. Call from LLVMFuzzerInitialize.
void initApp();

/// The home folder initApp() made.
[[nodiscard]] QString homeDir();

/// How long a task of the code under test may take before it counts as hung (real time).
inline constexpr int kTaskDeadlineMs = 20000;

/// The input as a byte view.
[[nodiscard]] inline QByteArrayView bytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

/// A broken invariant: prints what broke and aborts, which libFuzzer records as a crash.
[[noreturn]] void fail(const char *what, const QByteArray &detail = {});

/// With PM_FUZZ_KEEP_DIR set, copies what the program wrote to the file into that folder as one
/// more seed (the prefix first, named by content): how the seeds of the targets that read back
/// the program's own files were made from its writers. Does nothing otherwise.
void keepWritten(const QString &path, QByteArrayView prefix = {});

/// Writes the bytes to the file, replacing it.
void writeFile(const QString &path, QByteArrayView content);

} // namespace pm::fuzz
