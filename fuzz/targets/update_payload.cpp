// SPDX-License-Identifier: GPL-3.0-or-later
// What the update server answers: the latest-version text (as UTF-8, malformed bytes replaced)
// with its version and notes, the version comparison, and the digest file published beside a
// release asset.
#include "FuzzSupport.h"

#include "services/update/ReleasePayload.h"
#include "services/update/UpdateDownload.h"

using namespace pm;
using namespace pm::update;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = replyText(body);
    const std::optional<ReleaseInfo> release = parseReleasePayload(text);
    if (release) {
        if (release->version.isEmpty() || release->version.startsWith(u'v') || release->version.startsWith(u'V'))
            fuzz::fail("a release without a bare version", body);
        if (text.contains(u'<'))
            fuzz::fail("a payload with markup was read as a release", body);
        if (release->notes != release->notes.trimmed())
            fuzz::fail("notes not trimmed", body);
        if (compareVersions(release->version, release->version) != 0)
            fuzz::fail("a version differs from itself", release->version.toUtf8());
        const int forward = compareVersions(release->version, QStringLiteral("0.5.1"));
        const int backward = compareVersions(QStringLiteral("0.5.1"), release->version);
        if ((forward > 0) != (backward < 0) || (forward == 0) != (backward == 0))
            fuzz::fail("the comparison is not antisymmetric", release->version.toUtf8());
        // Parsing its own version again gives the same version.
        const std::optional<ReleaseInfo> again = parseReleasePayload(QStringLiteral("v") + release->version);
        if (!again || again->version != release->version)
            fuzz::fail("a release version does not read back", release->version.toUtf8());
    }
    (void)cleanReleaseNotes(text);
    const std::optional<QByteArray> digest = parsePublishedDigest(body);
    if (digest && digest->size() != 32)
        fuzz::fail("a digest that is not 32 bytes", body);
    return 0;
}
