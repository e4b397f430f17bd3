// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownBodyState.h"

#include "MarkdownImageProviders.h"
#include "MarkdownTexts.h"
#include "core/Detached.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/api/session/AuthState.h"
#include "services/api/session/PasswordLogin.h"
#include "services/l10n/L10n.h"
#include "services/links/LinkOpener.h"
#include "services/markdown/MarkdownEngines.h"
#include "services/realtime/ChatDataService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/AppTheme.h"
#include "views/common/SmallViewSupport.h"

#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace pm {

namespace {

// Turns a message's markdown into the list of block maps that the view draws, and handles taps on
// its links, mentions and code. Changes of text, selection mode, spoilers, theme or language all
// lead to rebuild(), which compares a key of these inputs with the last one and builds only on a
// difference. The shared formula and highlight engines force a build when a pending result
// arrives, since the key does not show that. Taps run as detached coroutines that hold their
// objects through QPointer and check them after each wait.
constexpr qint64 kCopiedSnackbarMs = 800;

// Falls back to the second colour when the theme leaves the first one unset, that is, invalid.
QColor or_(const QColor &first, const QColor &second) { return first.isValid() ? first : second; }

} // namespace

// The result becomes part of the render key, so a value added to the style here also decides when
// the blocks are built again.
markdown::RenderStyle currentRenderStyle()
{
    const AppTheme &theme = AppTheme::instance();
    const ColorScheme c = theme.colors();
    markdown::RenderStyle s;
    s.dark = theme.dark();
    s.text = c.onSurface;
    s.link = c.primary;
    s.highlight = or_(c.primaryContainer, c.primary);
    s.codeText = s.dark ? QColor(0xE0, 0xE0, 0xE0) : QColor(0x33, 0x41, 0x55);
    QColor codeBackground = s.dark ? QColor(Qt::white) : QColor(0xCF, 0xD8, 0xDC);
    codeBackground.setAlphaF(0.2f);
    s.codeBackground = codeBackground;
    s.tableBorder = or_(c.outlineVariant, c.onBackground);
    s.quoteText = c.onSurfaceVariant;
    s.bodyPx = AppTheme::kTypeBody;
    s.headingPx[0] = AppTheme::kTypeHeadline;
    s.headingPx[1] = AppTheme::kTypeHeadlineSmall;
    s.headingPx[2] = AppTheme::kTypeTitle;
    s.language = L10n::instance().language();
    return s;
}

// Surrounding spaces are ignored and blank or invalid targets are dropped. A target without a
// scheme, such as "/user/5", matches none of the three names and therefore comes out as askFirst.
LinkRoute routeOfLink(const QString &target)
{
    const QUrl url(target.trimmed());
    if (!url.isValid() || target.trimmed().isEmpty())
        return LinkRoute::ignore;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return LinkRoute::open;
    return LinkRoute::askFirst;
}

// Theme and language changes go through the normal key check, because the style in the key carries
// both. The two ready signals need force: the text and style are unchanged when a formula or
// highlight arrives, so the key alone would skip the build. The pending flags keep bodies that
// wait for nothing from rebuilding whenever a shared engine finishes work.
MarkdownBodyState::MarkdownBodyState(QObject *parent) : QObject(parent)
{
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { rebuild(); });
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        rebuild();
    });
    // A formula or a code block that was still being worked out is ready now.
    connect(&markdown::TexRenderer::shared(), &markdown::TexRenderer::ready, this, [this] {
        if (m_model.pendingFormulas)
            rebuild(true);
    });
    connect(&markdown::CodeHighlighter::shared(), &markdown::CodeHighlighter::ready, this, [this] {
        if (m_model.pendingHighlight)
            rebuild(true);
    });
}

// The providers are installed before the first build, so that image addresses in the blocks can be
// resolved as soon as the view reads them. Until m_complete is set rebuild() returns at once, so
// setting several properties at creation costs one build and not one for each.
void MarkdownBodyState::componentComplete()
{
    if (QQmlEngine *engine = qmlEngine(this))
        installMarkdownImageProviders(*engine);
    m_complete = true;
    rebuild();
}

void MarkdownBodyState::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    rebuild();
}

void MarkdownBodyState::setSelectable(bool selectable)
{
    if (selectable == m_selectable)
        return;
    m_selectable = selectable;
    emit selectableChanged();
    rebuild();
}

QVariantMap MarkdownBodyState::texts() const { return L10n::instance().texts(markdownTexts()); }

// Empty while no profile is known. The property is announced by blocksChanged, so a view reads it
// again after a build and not when the profile itself changes.
QString MarkdownBodyState::myName() const
{
    const std::optional<UserProfile> &me = AuthState::instance().profile();
    return me ? me->username : QString();
}

void MarkdownBodyState::toggleSpoilers()
{
    m_spoilersRevealed = !m_spoilersRevealed;
    emit spoilersRevealedChanged();
    rebuild();
}

namespace {

// Flattens one block into a map for QML. Only the fields of its own kind are present, so a view
// must look at "kind" before it reads the others; a rule carries nothing else.
QVariantMap blockMap(const markdown::RenderBlock &b)
{
    using Kind = markdown::RenderBlock::Kind;
    // Indexed by the enum's numeric value: the names must stand in the same order as the
    // enumerators, and a new kind needs an entry here.
    static const char *names[] = {"text", "table", "code", "image", "formula", "rule"};
    QVariantMap m;
    m.insert(QStringLiteral("kind"), QString::fromLatin1(names[int(b.kind)]));
    switch (b.kind) {
    case Kind::text:
    case Kind::table: {
        m.insert(QStringLiteral("html"), b.html);
        QVariantList slotList;
        for (const markdown::InlineSlot &s : b.inlineSlots)
            slotList.append(QVariantMap{
                {QStringLiteral("kind"),
                 s.kind == markdown::InlineSlot::Kind::mention ? QStringLiteral("mention") : QStringLiteral("spoiler")},
                {QStringLiteral("text"), s.text},
                {QStringLiteral("width"), s.width},
                {QStringLiteral("height"), s.height}});
        m.insert(QStringLiteral("slots"), slotList);
        break;
    }
    case Kind::code:
        m.insert(QStringLiteral("code"), b.code);
        m.insert(QStringLiteral("language"), b.language);
        m.insert(QStringLiteral("highlighted"), b.highlighted);
        break;
    case Kind::image: m.insert(QStringLiteral("source"), b.source); break;
    case Kind::formula:
        m.insert(QStringLiteral("source"), b.source);
        m.insert(QStringLiteral("url"), b.formula.url);
        m.insert(QStringLiteral("width"), b.formula.width);
        m.insert(QStringLiteral("height"), b.formula.height);
        m.insert(QStringLiteral("failed"), b.formula.failed);
        break;
    case Kind::rule: break;
    }
    return m;
}

} // namespace

// Builds the model and the QML list from the current inputs, unless the stored key already matches
// them. With force the key check is skipped, but never the wait for completion.
void MarkdownBodyState::rebuild(bool force)
{
    if (!m_complete)
        return;
    MarkdownRenderKey key{m_text, m_selectable, m_spoilersRevealed, currentRenderStyle()};
    if (!force && m_key && *m_key == key)
        return;
    markdown::RenderOptions options;
    // Copied here because the key is moved into m_key further down.
    options.style = key.style;
    options.spoilersRevealed = m_spoilersRevealed;
    options.formulas = markdown::sharedFormulaLookup();
    options.highlight = markdown::sharedHighlightLookup();
    m_model = markdown::buildRenderModel(m_text, options);
    m_key = std::move(key);
    QVariantList blocks;
    blocks.reserve(m_model.blocks.size());
    for (const markdown::RenderBlock &b : m_model.blocks)
        blocks.append(blockMap(b));
    m_blocks = std::move(blocks);
    // The list and the counter are both updated before the signal, so that a handler reading
    // blocks, blockCount and builds sees one and the same build.
    ++m_builds;
    emit blocksChanged();
}

// Both remaining routes end in the same call, since the asking is left to the opener. Only ignore
// stops here.
void MarkdownBodyState::openLink(QObject *context, const QString &target)
{
    const QString link = target.trimmed();
    switch (routeOfLink(link)) {
    case LinkRoute::ignore: return;
    case LinkRoute::open:
    case LinkRoute::askFirst:
        // The opener confirms every scheme but the web's with the whole address shown, and refuses
        // file:, javascript: and the like outright.
        runDetached(LinkOpener::instance().open(QPointer<QObject>(context), link),
                    QStringLiteral("MarkdownMessageBody.openLink"));
        return;
    }
}

// The context and router are wrapped in QPointer because either may be destroyed while the lookup
// waits for its answers.
void MarkdownBodyState::openMention(QObject *context, const QString &username, QObject *router)
{
    if (username.isEmpty())
        return;
    runDetached(lookUpMention(QPointer<QObject>(context), username, QPointer<QObject>(router)),
                QStringLiteral("MarkdownMessageBody.openMention"));
}

// Fetches the server's base URL, then the profile. After each wait it gives up quietly if this
// object or the context is gone, and also if no profile was found.
QCoro::Task<void> MarkdownBodyState::lookUpMention(QPointer<QObject> context, QString username,
                                                   QPointer<QObject> router)
{
    QPointer self(this);
    const QString base = co_await PmApiClient::instance().baseUrl();
    if (!self || !context)
        co_return;
    const std::optional<UserProfile> profile = co_await api::getUserByUsername(base, username);
    if (!self || !context || !profile)
        co_return;
    // The signal is sent with or without a router. With one, a uid of 42 pushes "/user/42"; the
    // router is tested after the signal, as a handler could have destroyed it.
    emit mentionOpened(profile->uid);
    if (router)
        QMetaObject::invokeMethod(router.data(), "push", Q_ARG(QString, QStringLiteral("/user/") + profile->uid),
                                  Q_ARG(QVariant, QVariant()));
}

QString MarkdownBodyState::avatarFor(const QString &username) const
{
    if (username.isEmpty() || !ChatDataService::exists())
        return {};
    // By the user name only: a display name is anyone's to choose.
    const std::optional<UserProfile> profile = ChatDataService::instance().findProfileByUsername(username);
    // The name is compared again whatever the lookup matched on: "Anna" accepts the profile
    // "anna", but not "anna2".
    if (!profile || profile->username.compare(username, Qt::CaseInsensitive) != 0)
        return {};
    // A group's stand-in profile carries its name as a user name: no user to mention.
    bool isUser = false;
    // Only a uid that reads as a whole number counts as a user: "1024" passes, "group_7" gives no
    // avatar.
    profile->uid.toLongLong(&isUser);
    if (!isUser)
        return {};
    return profile->avatarUrl().value_or(QString());
}

void MarkdownBodyState::copyCode(QObject *context, const QString &code)
{
    runDetached(copy(QPointer<QObject>(context), code), QStringLiteral("MarkdownMessageBody.copyCode"));
}

// The message tells the outcome, so it waits for the clipboard. If the context disappears
// meanwhile, the copy still stands and just the message is dropped.
QCoro::Task<void> MarkdownBodyState::copy(QPointer<QObject> context, QString code)
{
    QPointer self(this);
    const bool copied = co_await copyTextToClipboard(std::move(code));
    if (!self || !context)
        co_return;
    const QString key = copied ? QStringLiteral("copied") : QStringLiteral("copyFailed");
    SnackbarService::instance().showFor(lookupText(markdownTexts(), key, L10n::instance().language()),
                                        copied ? SnackbarService::Success : SnackbarService::Error, kCopiedSnackbarMs);
}

// Walks the document's blocks and their fragments in text order and picks out the images whose
// name has the slot prefix. Other images are skipped, and a missing document gives an empty list.
QVariantList MarkdownBodyState::slotPositions(QQuickTextDocument *document) const
{
    QVariantList out;
    if (!document || !document->textDocument())
        return out;
    const QString prefix = QStringLiteral("image://pmmdslot/");
    for (QTextBlock block = document->textDocument()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            const QString name = fragment.charFormat().toImageFormat().name();
            if (!name.startsWith(prefix))
                continue;
            // The name continues as slot/width/height: "3/40/18" after the prefix gives slot 3. A
            // part that is not a number reads as 0.
            const int slot = QStringView(name).mid(prefix.size()).split(u'/').value(0).toInt();
            // One object character per image; a fragment may hold several alike.
            for (int i = 0; i < fragment.length(); ++i)
                out.append(
                    QVariantMap{{QStringLiteral("slot"), slot}, {QStringLiteral("position"), fragment.position() + i}});
        }
    }
    return out;
}

} // namespace pm
