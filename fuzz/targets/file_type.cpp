// SPDX-License-Identifier: GPL-3.0-or-later
// A file name line, then a file's bytes: type detection by content and by name, and the
// extension repair built on it. Repairing a repaired name changes nothing, and a name is only
// ever extended by the detected type's extension.
#include "FuzzSupport.h"

#include "services/transfer/FileType.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzz::bytes(data, size);
    const qsizetype newline = input.indexOf('\n');
    const QString name = newline < 0 ? QString() : QString::fromUtf8(input.first(newline));
    const QByteArrayView content = newline < 0 ? input : input.sliced(newline + 1);

    const DetectedFileType byContent = detectFileType(content);
    const DetectedFileType withName = detectFileType(content, name);
    if (byContent != DetectedFileType::unknown && withName != byContent)
        fuzz::fail("a name changed what the content says");
    if (detectFileType(content, name) != withName)
        fuzz::fail("detection is not repeatable");

    const QString fixed = fixFileExtension(name, content);
    if (fixFileExtension(fixed, content) != fixed)
        fuzz::fail("a repaired name was repaired again", fixed.toUtf8());
    if (withName == DetectedFileType::unknown && fixed != name)
        fuzz::fail("an unknown type changed the name", fixed.toUtf8());
    if (fixed != name && !fixed.endsWith(u'.' + extensionOf(withName)))
        fuzz::fail("a new name does not end in the type's extension", fixed.toUtf8());
    return 0;
}
