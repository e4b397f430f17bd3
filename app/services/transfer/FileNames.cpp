// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileNames.h"

#include <algorithm>

namespace pm {

namespace {

// Cuts text to at most maxBytes of UTF-8 without splitting a character.
QString fitUtf8(const QString &text, qsizetype maxBytes)
{
    QString out;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString piece = text.mid(i, pair ? 2 : 1);
        const qsizetype size = piece.toUtf8().size();
        if (bytes + size > maxBytes)
            break;
        out += piece;
        bytes += size;
        if (pair)
            ++i;
    }
    return out;
}

} // namespace

std::optional<QString> sanitizeFileName(const QString &name)
{
    QString clean;
    clean.reserve(name.size());
    // What Windows, macOS and Linux file systems refuse or read as a path: each becomes "_".
    static const QString reserved = QStringLiteral("<>:\"/\\|?*");
    for (const QChar c : name)
        clean += reserved.contains(c) || c.category() == QChar::Other_Control ? QChar(u'_') : c;
    clean = clean.trimmed();
    const bool dotsOnly = std::all_of(clean.begin(), clean.end(), [](QChar c) { return c == u'.'; });
    if (dotsOnly)
        return std::nullopt;
    if (clean.toUtf8().size() <= kMaxFileNameBytes)
        return clean;
    const qsizetype dot = clean.lastIndexOf(u'.');
    QString extension = dot > 0 ? clean.mid(dot) : QString();
    // An "extension" that long is no extension: the name is cut like any other.
    if (extension.toUtf8().size() > 32)
        extension.clear();
    const QString stem = extension.isEmpty() ? clean : clean.left(dot);
    QString cut = fitUtf8(stem, kMaxFileNameBytes - extension.toUtf8().size()).trimmed() + extension;
    if (cut == QLatin1String(".") || cut == QLatin1String("..") || cut.isEmpty())
        return std::nullopt;
    return cut;
}

} // namespace pm
