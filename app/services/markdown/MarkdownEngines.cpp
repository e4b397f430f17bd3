// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngines.h"

#include "ScriptEngine.h"
#include "core/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace pm::markdown {

namespace {

// Turns code into coloured HTML and TeX into images, running the JavaScript libraries on worker
// threads. A lookup answers from its cache or posts work, notes the key as pending and returns
// nothing; when the answer comes back, the callback clears the pending mark, fills the cache and
// emits ready(), after which the same lookup succeeds. Failures are cached too, so a bad input is
// tried once. Both engines are process-wide and made on first use. Formula images are kept under a
// counter's id, which the cached result names in its URL.
constexpr auto kHighlightBundle = ":/Pellmar/markdown/highlight.js";
constexpr auto kMathJaxBundle = ":/Pellmar/markdown/mathjax.js";
constexpr int kFormulaPx = 16;

struct ThemeColors {
    QHash<QString, QString> color; // "keyword" -> "#dcc6e0"
};

// The published theme's rules: every ".hljs-x { color: … }" of the stylesheet.
ThemeColors readTheme(const QString &path)
{
    // A theme that cannot be opened stays empty, and theme() keeps it for the whole run, so spans
    // then get no colour.
    ThemeColors theme;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        appLogger().error(QStringLiteral("CodeHighlighter: theme missing"), path);
        return theme;
    }
    QString css = QString::fromUtf8(file.readAll());
    // Comments go first because the rule pattern would otherwise take one standing before a
    // selector as part of it, and the ".hljs-" prefix test would fail.
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    css.remove(comment);
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
    // "color" must open the body or follow a semicolon or white space, which keeps
    // "background-color" from matching.
    static const QRegularExpression colorDecl(QStringLiteral("(?:^|;|\\s)color:\\s*([^;\\s]+)"));
    for (auto it = rule.globalMatch(css); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRegularExpressionMatch c = colorDecl.match(m.captured(2));
        if (!c.hasMatch() || !QColor::isValidColorName(c.captured(1)))
            continue;
        // A rule may name several classes: ".hljs-keyword, .hljs-name" gives the entries "keyword"
        // and "name" the same colour. A later rule for a class replaces the earlier one.
        for (QString selector : m.captured(1).split(u',')) {
            selector = selector.trimmed();
            if (selector.startsWith(QLatin1String(".hljs-")))
                theme.color.insert(selector.mid(6), c.captured(1));
        }
    }
    return theme;
}

const ThemeColors &theme(bool dark)
{
    // Both sheets are read at the first call, whichever is asked for, and then kept.
    static const ThemeColors darkTheme = readTheme(QStringLiteral(":/Pellmar/markdown/a11y-dark.css"));
    static const ThemeColors lightTheme = readTheme(QStringLiteral(":/Pellmar/markdown/a11y-light.css"));
    return dark ? darkTheme : lightTheme;
}

QString cacheKey(const QString &a, bool flag1, bool flag2, const QString &b)
{
    // The separators and one-digit flags keep the parts apart: grammar "cpp", dark and code "x"
    // give "cpp", a separator, "10", a separator and "x".
    return a + u'\x1f' + QChar(flag1 ? u'1' : u'0') + QChar(flag2 ? u'1' : u'0') + u'\x1f' + b;
}

} // namespace

QString themedHighlight(const QString &html, bool dark)
{
    const ThemeColors &colors = theme(dark);
    // Only the first class counts: "hljs-title function_" is looked up as "title".
    static const QRegularExpression span(QStringLiteral("<span class=\"hljs-([A-Za-z0-9_-]+)[^\"]*\">"));
    QString out;
    out.reserve(html.size() + html.size() / 4);
    qsizetype last = 0;
    for (auto it = span.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        QString style;
        const auto found = colors.color.constFind(name);
        if (found != colors.color.constEnd())
            style = QStringLiteral("color:%1;").arg(*found);
        if (name == QLatin1String("emphasis"))
            style += QStringLiteral("font-style:italic;");
        else if (name == QLatin1String("strong"))
            style += QStringLiteral("font-weight:bold;");
        // A class without a colour still gets a span, with an empty style, because its closing tag
        // stays in the copied text and needs a partner.
        out += QStringLiteral("<span style=\"%1\">").arg(style);
        last = m.capturedEnd();
    }
    out += QStringView(html).mid(last);
    return out;
}

std::optional<DrawnFormula> drawFormulaSvg(const QString &svg, bool dark, int fontPx)
{
    if (svg.isEmpty() || svg.contains(QLatin1String("data-mjx-error")))
        return std::nullopt;
    QString coloured = svg;
    // The colour ends up in the pixels, so dark and light need separate images; TexRenderer's key
    // therefore holds the brightness.
    coloured.replace(QLatin1String("currentColor"), dark ? QLatin1String("#ffffff") : QLatin1String("#000000"));
    QSvgRenderer renderer(coloured.toUtf8());
    if (!renderer.isValid())
        return std::nullopt;
    // The SVG's own size is in ex, which QtSvg ignores: 1000 view-box units are one em.
    const QRectF box = renderer.viewBoxF();
    if (box.width() <= 0 || box.height() <= 0)
        return std::nullopt;
    // Rounded up so that nothing is cut off: a box of 2500 by 1200 units at 16 px is 40 by 19.2,
    // hence 40 by 20.
    const int width = std::max(1, int(std::ceil(box.width() / 1000.0 * fontPx)));
    const int height = std::max(1, int(std::ceil(box.height() / 1000.0 * fontPx)));
    // A formula wider than a screen is drawn at the width of one.
    if (width > 8000 || height > 4000)
        return std::nullopt;
    QImage image(width * 2, height * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, width * 2, height * 2));
    painter.end();
    return DrawnFormula{std::move(image), width, height};
}

namespace {

// The one instance of an engine, made at first use and gone before the application object, so
// that its worker thread ends while Qt still stands.
template <typename T>
struct ProcessWide {
    static inline T *instance = nullptr;
    static T &get(T *(*make)())
    {
        if (!instance) {
            instance = make();
            // qAddPostRoutine takes a plain function, so the lambda captures nothing and reaches
            // the engine through the static pointer. Qt runs it while the application object is
            // being destroyed.
            qAddPostRoutine([] {
                delete instance;
                instance = nullptr;
            });
        }
        return *instance;
    }
};

} // namespace

CodeHighlighter &CodeHighlighter::shared()
{
    return ProcessWide<CodeHighlighter>::get([] { return new CodeHighlighter; });
}

CodeHighlighter::CodeHighlighter()
    : m_thread(std::make_unique<ScriptThread>(QString::fromLatin1(kHighlightBundle), QStringLiteral("pmHighlight")))
{}

CodeHighlighter::~CodeHighlighter() = default;

std::optional<QString> CodeHighlighter::lookup(const QString &code, const QString &language, bool dark)
{
    const QString grammar = language.isEmpty() ? QString::fromLatin1(kDefaultCodeLanguage) : language;
    const QString key = cacheKey(grammar, dark, false, code);
    const auto found = m_cache.constFind(key);
    if (found != m_cache.constEnd())
        return *found;
    // A repeated call while the worker is busy must not post the same code twice.
    if (m_pending.contains(key))
        return std::nullopt;
    m_pending.insert(key);
    ScriptThread::Work work = [code, grammar](ScriptFunction &fn) -> QVariant {
        QString error;
        QVariant html = fn.call({code, grammar}, &error);
        if (!error.isEmpty())
            return QVariantList{error};
        return html;
    };
    m_thread->post(std::move(work), this, [this, key, dark](const QVariant &answer) {
        m_pending.remove(key);
        // The worker does not log: its failure comes back as a one-item list.
        QVariant html = answer;
        if (answer.metaType().id() == QMetaType::QVariantList) {
            appLogger().warning(QStringLiteral("CodeHighlighter.highlight failed"),
                                answer.toList().value(0).toString());
            html = QVariant();
        }
        // An empty text means a final failure, unlike none, which means still waiting. The cache
        // is filled before ready() so that a listener asking again at once finds the entry.
        m_cache.insert(key, html.isValid() ? themedHighlight(html.toString(), dark) : QString());
        emit ready();
    });
    return std::nullopt;
}

TexRenderer &TexRenderer::shared()
{
    return ProcessWide<TexRenderer>::get([] { return new TexRenderer; });
}

TexRenderer::TexRenderer()
    : m_thread(std::make_unique<ScriptThread>(QString::fromLatin1(kMathJaxBundle), QStringLiteral("pmTexToSvg")))
{}

TexRenderer::~TexRenderer() = default;

std::optional<FormulaImage> TexRenderer::lookup(const QString &tex, bool display, bool dark)
{
    const QString key = cacheKey(tex, display, dark, QString());
    const auto found = m_cache.constFind(key);
    if (found != m_cache.constEnd())
        return *found;
    if (m_pending.contains(key))
        return std::nullopt;
    m_pending.insert(key);
    ScriptThread::Work work = [tex, display, dark](ScriptFunction &fn) -> QVariant {
        QString error;
        const QVariant svg = fn.call({tex, display}, &error);
        if (!error.isEmpty())
            return QVariantList{error};
        // Drawing happens in the worker's job as well. The answer's length tells the outcome:
        // three items are a picture and its size, one is a script error, none is an SVG that could
        // not be drawn.
        std::optional<DrawnFormula> drawn = drawFormulaSvg(svg.toString(), dark, kFormulaPx);
        if (!drawn)
            return {};
        return QVariantList{drawn->image, drawn->width, drawn->height};
    };
    m_thread->post(std::move(work), this, [this, key](const QVariant &result) {
        m_pending.remove(key);
        FormulaImage image;
        const QVariantList parts = result.toList();
        if (parts.size() == 3) {
            // Ids count up from 1 and are not reused, so an address names one picture for the life
            // of the renderer.
            const QString id = QString::number(++m_next);
            m_images.insert(id, parts.at(0).value<QImage>());
            image.url = QStringLiteral("image://pmtex/") + id;
            image.width = parts.at(1).toInt();
            image.height = parts.at(2).toInt();
        } else {
            if (parts.size() == 1)
                appLogger().warning(QStringLiteral("TexRenderer.typeset failed"), parts.at(0).toString());
            image.failed = true;
        }
        m_cache.insert(key, image);
        emit ready();
    });
    return std::nullopt;
}

FormulaLookup sharedFormulaLookup()
{
    // The engine is reached inside the lambda, so handing out the lookup does not start it.
    return [](const QString &tex, bool display, bool dark) { return TexRenderer::shared().lookup(tex, display, dark); };
}

HighlightLookup sharedHighlightLookup()
{
    return [](const QString &code, const QString &language, bool dark) {
        return CodeHighlighter::shared().lookup(code, language, dark);
    };
}

} // namespace pm::markdown
