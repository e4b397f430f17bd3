// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressiveText.h"

#include <QRegularExpression>

#include <algorithm>

namespace pm {

namespace progressive {

namespace {
// Unicode's white space, the byte-order mark included.
bool isBlank(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }
} // namespace

// Splits a markdown text into chunks and releases them to a view a few at a time, so a long text
// need not be laid out at once. A new text is cut by chunk(), initialCount() sets how many chunks
// show first, and the two geometry callbacks then raise that number through showMore() until none
// is left. The chunk list and the count are both updated before a signal goes out, so slots read a
// matching pair.
QStringList chunk(const QString &text)
{
    static const QRegularExpression listLine(QStringLiteral("^\\s{0,3}([-*+]|\\d+[.)])\\s+"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QStringList out;
    QStringList current;
    qsizetype count = 0;
    bool inFence = false;
    int listRun = 0;
    auto close = [&] {
        QString joined = current.join(u'\n');
        qsizetype end = joined.size();
        while (end > 0 && isBlank(joined.at(end - 1)))
            --end;
        joined.truncate(end);
        if (!joined.isEmpty())
            out.append(joined);
        current.clear();
        count = 0;
        listRun = 0;
    };
    for (const QString &line : text.split(u'\n')) {
        current.append(line);
        count += line.size() + 1;
        int lead = 0;
        while (lead < line.size() && isBlank(line.at(lead)))
            ++lead;
        const QStringView rest = QStringView(line).mid(lead);
        if (rest.startsWith(QLatin1String("```")) || rest.startsWith(QLatin1String("~~~"))) {
            inFence = !inFence;
            continue;
        }
        if (inFence)
            continue;
        const bool isList = listLine.match(line).hasMatch();
        listRun = isList ? listRun + 1 : 0;
        const bool bigEnough = count >= kChunkMinChars || current.size() >= kChunkMinLines;
        // A list without blank lines would otherwise never offer a cut. With 60 items of "- a",
        // the 24th line is big enough and ends a run of 24, so the chunks hold 24, 24 and 12
        // lines.
        const bool goodPlace = lead == line.size() || (isList && listRun >= kLongListLines);
        if (bigEnough && goodPlace)
            close();
    }
    close();
    return out;
}

QString preview(const QStringList &chunks, int chars)
{
    QString collected;
    for (const QString &c : chunks) {
        if (collected.size() >= chars)
            break;
        collected += c;
        collected += u'\n';
    }
    qsizetype end = collected.size();
    while (end > 0 && collected.at(end - 1).isSpace())
        --end;
    collected.truncate(end);
    return collected;
}

int initialCount(int total) { return total < 3 ? total : 2; }

} // namespace progressive

void ProgressiveTextState::setText(const QString &text)
{
    // m_textSet lets the first call through even when its text equals the initial m_text, so both
    // signals go out at least once.
    if (m_textSet && text == m_text)
        return;
    m_textSet = true;
    m_text = text;
    m_chunks = progressive::chunk(text);
    m_rendered = progressive::initialCount(int(m_chunks.size()));
    emit chunksChanged();
    emit renderedChanged();
}

void ProgressiveTextState::showMore()
{
    // Clamped to the number of chunks: with six, the count goes 2, 5, 6, and a further call emits
    // nothing.
    const int next = std::min(int(m_chunks.size()), m_rendered + progressive::kStep);
    if (next == m_rendered)
        return;
    m_rendered = next;
    emit renderedChanged();
}

void ProgressiveTextState::onScrolled(double contentY, double contentHeight, double viewHeight)
{
    const double extent = std::max(0.0, contentHeight - viewHeight);
    if (hasMore() && extent - contentY <= progressive::kLoadAheadPx)
        showMore();
}

void ProgressiveTextState::afterFrame(double contentY, double contentHeight, double viewHeight)
{
    if (!hasMore())
        return;
    const double extent = std::max(0.0, contentHeight - viewHeight);
    // Content that fits the view has an extent of 0 and gives the user nothing to scroll, so
    // chunks are added frame by frame until it overflows.
    if (extent > 0 && extent - contentY > progressive::kLoadAheadPx)
        return;
    showMore();
}

} // namespace pm
