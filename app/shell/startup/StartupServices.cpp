// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartupServices.h"

#include "core/Errors.h"
#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>

#include <mpv/client.h>

#include <clocale>
#include <dlfcn.h>
#include <exception>
#include <stdexcept>

namespace pm {

namespace {

// Gives the start-up its error reporting, a trial run of the media player library, and the facts
// about keyboards. Errors from QML, the scene graph and std::terminate are turned into log entries
// by hooks that installErrorHandlers() sets. MediaPlayerLibrary fixes the number locale before it
// creates a player handle. Whether a hardware keyboard exists is read from the device tree, and
// wantsOnScreenKeyboard() weighs such an answer against the user's input module;
// KeyboardLayoutRegistry matches the wanted languages to layout locales.
std::terminate_handler g_previousTerminate = nullptr;

// Logs the exception in flight, then hands over to the handler that was installed before. abort()
// covers the case where there was none, or where it returns, since a terminate handler must not
// return.
[[noreturn]] void onTerminate()
{
    // C++ cannot resume after this point; the error is at least on record.
    reportPlatformError(std::current_exception());
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

} // namespace

QString frameworkErrorText(const QString &library, const QString &context)
{
    QString text = QStringLiteral("Unhandled UI-toolkit framework error");
    if (!library.isEmpty())
        text += QStringLiteral(" [") + library + QLatin1Char(']');
    if (!context.isEmpty())
        text += QStringLiteral(" (") + context + QLatin1Char(')');
    return text;
}

// A null pointer is logged as "no exception"; onTerminate() passes one when std::terminate was
// called with no exception being handled.
bool reportPlatformError(std::exception_ptr error)
{
    appLogger().error(QStringLiteral("Unhandled platform error"),
                      error ? describeFailure(error) : QStringLiteral("no exception"),
                      QStringLiteral("(no stack trace is kept for C++ exceptions)"));
    return true;
}

QString renderFailedViewUrl() { return QStringLiteral("qrc:/Pellmar/shell/startup/RenderFailedView.qml"); }

void installErrorHandlers(QQuickView &view)
{
    QQmlEngine *engine = view.engine();
    // The property marks an engine that is already hooked, so a second view sharing it does not
    // log every warning twice. The view carries a mark of its own below.
    if (engine && !engine->property("pmErrorHooks").toBool()) {
        engine->setProperty("pmErrorHooks", true);
        // Reported here once, as errors, instead of as plain warnings on stderr.
        engine->setOutputWarningsToStandardError(false);
        QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &errors) {
            for (const QQmlError &e : errors) {
                const QString where = e.url().isValid()
                    ? e.url().toString() + QLatin1Char(':') + QString::number(e.line())
                    : QString();
                appLogger().error(frameworkErrorText(QStringLiteral("Qt Quick"), where), e.description(), e.toString());
            }
        });
    }
    if (!view.property("pmErrorHooks").toBool()) {
        view.setProperty("pmErrorHooks", true);
        // Having a receiver here also changes what Qt does: with nothing connected to
        // sceneGraphError, Qt Quick reports the failure itself and ends the program.
        QObject::connect(
            &view, &QQuickWindow::sceneGraphError, &view, [](QQuickWindow::SceneGraphError, const QString &message) {
                appLogger().error(frameworkErrorText(QStringLiteral("scene graph"), QStringLiteral("rendering")),
                                  message);
            });
    }
    static bool terminateHooked = false;
    if (!terminateHooked) {
        terminateHooked = true;
        g_previousTerminate = std::set_terminate(onTerminate);
    }
}

void MediaPlayerLibrary::prepare()
{
    // mpv needs a decimal point in numbers, and mpv_create() returns null under another
    // LC_NUMERIC. The setting holds for the whole process, so a later setlocale() call could undo
    // it.
    std::setlocale(LC_NUMERIC, "C");
    m_prepared = true;
}

void MediaPlayerLibrary::load()
{
    // The flag is set at the very end, so a load that threw is tried again by the next call, while
    // one that succeeded is not repeated.
    if (m_available)
        return;
    // Opened by name rather than linked, so a start that plays nothing never maps it.
    void *lib = dlopen(m_libraryName.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        throw std::runtime_error(std::string("cannot load the media player library: ") + dlerror());
    auto resolve = [lib](const char *name) {
        void *symbol = dlsym(lib, name);
        if (!symbol)
            throw std::runtime_error(std::string("the media player library lacks ") + name);
        return symbol;
    };
    // decltype takes the function types from the mpv header without a reference to the symbols, so
    // the program needs no link to the library.
    const auto create = reinterpret_cast<decltype(&mpv_create)>(resolve("mpv_create"));
    const auto setOption = reinterpret_cast<decltype(&mpv_set_option_string)>(resolve("mpv_set_option_string"));
    const auto initialize = reinterpret_cast<decltype(&mpv_initialize)>(resolve("mpv_initialize"));
    const auto destroy = reinterpret_cast<decltype(&mpv_terminate_destroy)>(resolve("mpv_terminate_destroy"));
    const auto errorString = reinterpret_cast<decltype(&mpv_error_string)>(resolve("mpv_error_string"));
    const auto apiVersion = reinterpret_cast<decltype(&mpv_client_api_version)>(resolve("mpv_client_api_version"));
    if (!m_prepared)
        prepare();
    mpv_handle *handle = create();
    if (!handle)
        throw std::runtime_error("mpv_create failed");
    // These must be set before initialize(). The trial handle then ignores the user's mpv
    // configuration, leaves the terminal alone, and opens neither a window nor a sound device.
    setOption(handle, "config", "no");
    setOption(handle, "terminal", "no");
    setOption(handle, "idle", "yes");
    setOption(handle, "vo", "null");
    setOption(handle, "ao", "null");
    const int rc = initialize(handle);
    if (rc < 0) {
        // A handle whose initialisation failed still has to be destroyed. The error text does not
        // belong to the handle, so it can be read afterwards.
        destroy(handle);
        throw std::runtime_error(std::string("mpv_initialize failed: ") + errorString(rc));
    }
    const unsigned long api = apiVersion();
    // The major number sits above the low 16 bits: 0x20003 becomes "2.3".
    m_version = QStringLiteral("%1.%2").arg(api >> 16).arg(api & 0xffff);
    // Players make handles of their own; this one only proved the library works. The library stays
    // loaded for them.
    destroy(handle);
    m_available = true;
}

// Gives true once one device passes as a full keyboard, false when devices are listed but none
// does, and no value when the text has no "I:" or "N:" line, so the caller can tell "no keyboard"
// from "nothing known".
std::optional<bool> inputDevicesHaveKeyboard(const QString &devices)
{
    // Blocks of "X: ..." lines, one per device, separated by blank lines.
    bool anyDevice = false;
    const QStringList blocks = devices.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    for (const QString &block : blocks) {
        bool kbdHandler = false;
        // The mask is hexadecimal. 120013 has bits 1 and 20 set and passes the test below; 3, as
        // for a plain button, lacks bit 20 and is skipped.
        quint64 ev = 0;
        QStringList keyWords;
        bool named = false;
        for (const QString &raw : block.split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1String("I:")) || line.startsWith(QLatin1String("N:")))
                named = true;
            if (line.startsWith(QLatin1String("H: Handlers=")))
                kbdHandler = line.mid(12).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("kbd"));
            else if (line.startsWith(QLatin1String("B: EV=")))
                ev = line.mid(6).toULongLong(nullptr, 16);
            else if (line.startsWith(QLatin1String("B: KEY=")))
                keyWords = line.mid(7).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        anyDevice |= named;
        // EV_KEY (1) and EV_REP (20): keys that repeat, which buttons and hot keys do not.
        if (!kbdHandler || !(ev & (1u << 1)) || !(ev & (1u << 20)))
            continue;
        // KEY_Q (16) and KEY_A (30): the bitmap's words are 64-bit, the lowest last.
        if (keyWords.isEmpty())
            continue;
        // A low word of fffffffffffffffe has both letter bits set; a keypad or remote control
        // without letters fails here even if its keys repeat. Text that is not hexadecimal reads
        // as 0 and fails too.
        const quint64 low = keyWords.last().toULongLong(nullptr, 16);
        if ((low & (quint64(1) << 16)) && (low & (quint64(1) << 30)))
            return true;
    }
    if (!anyDevice)
        return std::nullopt;
    return false;
}

bool hasHardwareKeyboard(const QString &root)
{
    const QDir base(root);
    for (const char *sub : {"dev/input/by-path", "dev/input/by-id"}) {
        // The entries are links to device nodes, which entryList() leaves out unless QDir::System
        // is given. A folder that does not exist gives an empty list.
        const QStringList entries = QDir(base.filePath(QString::fromLatin1(sub)))
                                        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &e : entries)
            if (e.endsWith(QLatin1String("-kbd")))
                return true;
    }
    QFile devices(base.filePath(QStringLiteral("proc/bus/input/devices")));
    // Doubt counts as a keyboard being present: an unreadable list, or one that names no device,
    // gives true, so the on-screen keyboard does not appear on a guess.
    if (!devices.open(QIODevice::ReadOnly))
        return true;
    return inputDevicesHaveKeyboard(QString::fromLatin1(devices.readAll())).value_or(true);
}

// The user's choice outranks detection: "qtvirtualkeyboard" gives true even beside a hardware
// keyboard, another name such as "compose" gives false even without one, and an empty value leaves
// it to the hardware.
bool wantsOnScreenKeyboard(const QByteArray &userImModule, bool hardwareKeyboard)
{
    if (userImModule == "qtvirtualkeyboard")
        return true;
    if (!userImModule.isEmpty())
        return false;
    return !hardwareKeyboard;
}

const QStringList &KeyboardLayoutRegistry::wantedLanguages()
{
    static const QStringList langs{
        QStringLiteral("en"), QStringLiteral("ar"), QStringLiteral("bn"), QStringLiteral("fr"),
        QStringLiteral("de"), QStringLiteral("he"), QStringLiteral("hi"), QStringLiteral("it"),
        QStringLiteral("ko"), QStringLiteral("pl"), QStringLiteral("pt"), QStringLiteral("ru"),
        QStringLiteral("es"), QStringLiteral("th"), QStringLiteral("tr"), QStringLiteral("uk"),
    };
    return langs;
}

// Records the usual locale of each wanted language without checking that a layout for it exists;
// registerFrom() is the variant that checks, and it replaces this list.
void KeyboardLayoutRegistry::registerLayouts()
{
    m_layouts.clear();
    m_missing.clear();
    for (const QString &code : wantedLanguages())
        m_layouts.append(Layout{code, QLocale(code).name()});
    appLogger().info(QStringLiteral("On-screen keyboard layouts registered: %1").arg(m_layouts.size()));
}

void KeyboardLayoutRegistry::registerFrom(const QStringList &availableLocales)
{
    m_layouts.clear();
    m_missing.clear();
    for (const QString &code : wantedLanguages()) {
        // The platform's usual country for the language first (en → en_US), else any.
        QString chosen;
        const QString usual = QLocale(code).name();
        if (availableLocales.contains(usual))
            chosen = usual;
        // Compares the part before the underscore and takes the first match in list order. For
        // "pt" the usual locale is pt_BR; if the list holds just pt_PT, that one is used.
        for (const QString &loc : availableLocales)
            if (chosen.isEmpty() && loc.section(QLatin1Char('_'), 0, 0) == code)
                chosen = loc;
        if (chosen.isEmpty())
            m_missing.append(code);
        else
            m_layouts.append(Layout{code, chosen});
    }
    for (const QString &code : m_missing)
        appLogger().warning(QStringLiteral("On-screen keyboard has no layout for language: ") + code);
    appLogger().info(QStringLiteral("On-screen keyboard layouts available: %1 of %2")
                         .arg(m_layouts.size())
                         .arg(wantedLanguages().size()));
}

QStringList KeyboardLayoutRegistry::resolveWithKeyboard(QQmlEngine &engine)
{
    // Importing the keyboard's layout modules puts their layout folders into the resources.
    QQmlComponent probe(&engine);
    probe.setData(
        "import QtQml\nimport QtQuick.VirtualKeyboard.Layouts\nimport QtQuick.VirtualKeyboard.Plugins\nQtObject {}\n",
        QUrl(QStringLiteral("qrc:/Pellmar/keyboard-probe.qml")));
    // On failure the layouts registered earlier stay as they were, and the empty result tells the
    // caller that nothing was resolved.
    if (probe.isError()) {
        appLogger().warning(QStringLiteral("On-screen keyboard layouts could not be loaded"), probe.errorString());
        return {};
    }
    delete probe.create();
    QStringList available = QDir(QStringLiteral(":/qt-project.org/imports/QtQuick/VirtualKeyboard/Layouts"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    available.removeAll(QStringLiteral("fallback"));
    registerFrom(available);
    return locales();
}

QStringList KeyboardLayoutRegistry::locales() const
{
    QStringList out;
    for (const Layout &l : m_layouts)
        out.append(l.locale);
    return out;
}

// Expects the bare language code: "en" can match, "en_US" does not. A language without a layout
// gives an empty string.
QString KeyboardLayoutRegistry::localeFor(const QString &languageCode) const
{
    for (const Layout &l : m_layouts)
        if (l.languageCode == languageCode)
            return l.locale;
    return {};
}

} // namespace pm
