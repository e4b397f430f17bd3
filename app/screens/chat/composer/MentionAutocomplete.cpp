// SPDX-License-Identifier: GPL-3.0-or-later
#include "MentionAutocomplete.h"

namespace pm {

namespace {
// Finds the "@" query that ends at the caret, offers the matching candidates and splices the
// chosen name into the text. onTextChanged() runs mentionTriggerIndex() on the text before the
// caret, filterCandidates() on what follows the "@", and setSuggestions() with the result; no
// match closes the list. insertMention() searches for the "@" again in the text and caret it is
// given. Losing focus hides the list only after a delay, and after dispose() the suggestions stay
// empty.
bool endsWord(QChar c) { return c == u' ' || c == u'\n'; }

QVariantMap toMap(const MentionCandidate &c)
{
    return {{QStringLiteral("uid"), c.uid},
            {QStringLiteral("name"), c.name},
            {QStringLiteral("avatarUrl"), c.avatarUrl.value_or(QString())}};
}
} // namespace

MentionAutocomplete::MentionAutocomplete(QObject *parent) : QObject(parent)
{
    m_blurTimer.setSingleShot(true);
    connect(&m_blurTimer, &Timer::timeout, this, [this] {
        if (!m_disposed)
            hideSuggestions();
    });
}

int MentionAutocomplete::mentionTriggerIndex(QStringView s)
{
    // "hi @bo" yields 3, "me@host" yields -1 because the "@" follows a letter, and "@a b" yields
    // -1 at the space.
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const QChar c = s.at(i);
        if (endsWord(c))
            return -1;
        if (c == u'@')
            return i == 0 || endsWord(s.at(i - 1)) ? static_cast<int>(i) : -1;
    }
    return -1;
}

QList<MentionCandidate> MentionAutocomplete::filterCandidates(const QString &query) const
{
    const QString q = query.toLower();
    QList<MentionCandidate> out;
    for (const MentionCandidate &c : m_candidates) {
        if (out.size() == kMaxSuggestions)
            break;
        // A bare "@" gives an empty query, which matches every candidate up to the limit.
        if (q.isEmpty() || c.name.toLower().contains(q))
            out << c;
    }
    return out;
}

void MentionAutocomplete::setCandidates(QList<MentionCandidate> candidates)
{
    m_candidates = std::move(candidates);
    emit candidatesChanged();
}

QVariantList MentionAutocomplete::candidateList() const
{
    QVariantList out;
    for (const MentionCandidate &c : m_candidates)
        out << toMap(c);
    return out;
}

void MentionAutocomplete::setCandidateList(const QVariantList &list)
{
    QList<MentionCandidate> candidates;
    for (const QVariant &v : list) {
        const QVariantMap m = v.toMap();
        const QString avatar = m.value(QStringLiteral("avatarUrl")).toString();
        candidates << MentionCandidate{m.value(QStringLiteral("uid")).toString(),
                                       m.value(QStringLiteral("name")).toString(),
                                       avatar.isEmpty() ? std::nullopt : std::optional<QString>(avatar)};
    }
    setCandidates(std::move(candidates));
}

QVariantList MentionAutocomplete::suggestionList() const
{
    QVariantList out;
    for (const MentionCandidate &c : m_suggestions)
        out << toMap(c);
    return out;
}

void MentionAutocomplete::setSuggestions(QList<MentionCandidate> list)
{
    // Compared before the move replaces the old list. The same people in the same order send no
    // signal, so typing that keeps the matches does not make QML rebuild its list.
    const bool same = list.size() == m_suggestions.size()
        && std::equal(list.cbegin(), list.cend(), m_suggestions.cbegin(),
                      [](const MentionCandidate &a, const MentionCandidate &b) {
                          return a.uid == b.uid && a.name == b.name;
                      });
    m_suggestions = std::move(list);
    if (!same)
        emit suggestionsChanged();
}

void MentionAutocomplete::onTextChanged(const QString &text, int selectionStart, int selectionEnd, int caret,
                                        bool focused)
{
    if (m_disposed)
        return;
    if (focused && selectionStart >= 0 && selectionEnd >= 0 && caret >= 0 && caret <= text.size()) {
        const QStringView prefix = QStringView(text).left(caret);
        const int i = mentionTriggerIndex(prefix);
        if (i != -1) {
            // For "hi @bo" the "@" is at 3, so the query starts at 4 and is "bo".
            QList<MentionCandidate> list = filterCandidates(prefix.mid(i + 1).toString());
            if (!list.isEmpty()) {
                setSuggestions(std::move(list));
                return;
            }
        }
    }
    hideSuggestions();
}

void MentionAutocomplete::onFocusChanged(bool focused)
{
    if (m_disposed)
        return;
    // Focus that returns within the delay keeps the list open.
    if (focused)
        m_blurTimer.stop();
    else
        m_blurTimer.start(kHideAfterBlurMs);
}

QVariantMap MentionAutocomplete::insertMention(int index, const QString &text, int caret)
{
    if (m_disposed || index < 0 || index >= m_suggestions.size() || caret < 0 || caret > text.size())
        return {};
    const int i = mentionTriggerIndex(QStringView(text).left(caret));
    if (i == -1)
        return {};
    // With "hi @bo!", caret 6 and the name "Bob", i is 3 and the inserted text has 5 characters:
    // the result is "hi @Bob !" with the caret at 8.
    const QString inserted = u'@' + m_suggestions.at(index).name + u' ';
    const QString result = text.left(i) + inserted + text.mid(caret);
    // The name has been copied by now; hiding clears m_suggestions, so it must not come earlier.
    hideSuggestions();
    return {{QStringLiteral("text"), result}, {QStringLiteral("caret"), i + inserted.size()}};
}

void MentionAutocomplete::hideSuggestions()
{
    if (!m_disposed)
        setSuggestions({});
}

void MentionAutocomplete::dispose()
{
    // Must run before the flag is set, because hideSuggestions() does nothing once m_disposed is
    // true.
    hideSuggestions();
    m_disposed = true;
    m_blurTimer.stop();
}

} // namespace pm
