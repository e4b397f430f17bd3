// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of an audio file as the voice bubble reads them for its waveform: always 64 bars,
// each between 0.12 and 1, whatever the file holds.
#include "FuzzSupport.h"

#include "services/media/MediaFormat.h"

#include <cmath>

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = fuzz::bytes(data, size).toByteArray();
    const QList<double> bars = media::computeWaveformBars(file);
    if (bars.size() != media::kWaveformBars)
        fuzz::fail("the waveform has not 64 bars", file.left(64));
    for (const double bar : bars) {
        if (!std::isfinite(bar) || bar < 0.12 || bar > 1.0)
            fuzz::fail("a bar outside 0.12 .. 1", QByteArray::number(bar));
    }
    if (size <= 1024 && bars != QList<double>(media::kWaveformBars, 0.12))
        fuzz::fail("a file no longer than its header gave bars");
    return 0;
}
