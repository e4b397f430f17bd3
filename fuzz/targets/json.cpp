// SPDX-License-Identifier: GPL-3.0-or-later
// The app's JSON reader and what is built on it: the strict typed reads, the compact writer,
// the envelope's own compact writer, and the conversions to and from QVariant.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/api/EnvelopeCodec.h"

using namespace pm;

namespace {

void readMembers(const Json &value)
{
    if (!value.is_object())
        return;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string &key = it.key();
        (void)json::string(value, key);
        (void)json::integer(value, key);
        (void)json::number(value, key);
        (void)json::boolean(value, key);
        (void)json::exactInteger(it.value());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const auto parsed = json::parse(fuzz::bytes(data, size), &error);
    if (!parsed) {
        if (error.isEmpty())
            fuzz::fail("a rejected text carries no reason");
        return 0;
    }
    readMembers(*parsed);
    // The compact text reads back as the same value, and the envelope writer writes it alike.
    const QByteArray text = json::dump(*parsed);
    if (envelope::compactJson(*parsed) != text)
        fuzz::fail("the envelope writer and the compact writer disagree", text);
    const auto reread = json::parse(QByteArrayView(text));
    if (!reread)
        fuzz::fail("the compact text does not parse", text);
    if (json::dump(*reread) != text)
        fuzz::fail("the compact text changed on a second round", text);
    // Through QVariant (the preferences store and QML) and back.
    (void)json::fromVariant(json::toVariant(*parsed));
    return 0;
}
