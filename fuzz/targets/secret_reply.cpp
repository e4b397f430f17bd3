// SPDX-License-Identifier: GPL-3.0-or-later
// The replies of the secure storage's own bus calls (the collection's "Locked", NameHasOwner,
// ListActivatableNames) through their readers, with arguments of any type and nesting a peer on
// the bus could send. The first byte's low bit makes the reply an error reply; the rest is a list
// of values, each a type byte and its content (see readValue). An error reply, or one without
// arguments, says nothing; "locked" needs a variant, "activatable" a list that names the service.
//
// With PM_FUZZ_SECRET_SEEDS=FOLDER set, the target instead asks the session bus's real Secret
// Service and bus the calls the storage makes (and their near relatives), writes each reply in
// this form to FOLDER and ends: that is how its seeds were made (under scripts/with-test-session.sh).
#include "FuzzSupport.h"

#include "platform/SecretServiceReplies.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>

using namespace pm;

namespace {

// Decodes fuzz input into the QVariant arguments of a bus reply and holds the answers of three
// reply readers against simple rules. Reader and readValue take the bytes apart; Writer and
// writeValue produce the same form from live replies, with plain first unpacking what QtDBus left
// as a raw QDBusArgument. The two directions share the tag numbers, the little-endian widths and
// the item limit, so a change to one side must be made on the other. LLVMFuzzerInitialize picks
// the mode: with a seed folder given it runs writeSeeds, which ends the process, otherwise inputs
// go to LLVMFuzzerTestOneInput.
const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

// The type byte of a value.
namespace tag {
// The numeric values are part of the seed format: Bool is 0 and Map is 12. Inserting or reordering
// entries makes existing seeds decode as other types. Count stays last, because readValue uses it
// as the modulus.
enum : uint8_t {
    Bool,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Double,
    String,
    StringList,
    Bytes,
    Path,
    Variant,
    List,
    Map,
    Count
};
}

// Top-level values have depth 0. A container at depth 8 still consumes its own type byte, and its
// count byte if it has one, but reads no children, which bounds the recursion.
constexpr int kMaxDepth = 8;
// An exclusive limit for counts inside a value: a count byte is taken modulo 64, so 63 is the
// largest that survives. The top-level argument list, which has no count byte, may reach 64.
constexpr int kMaxItems = 64;

// Reads the input front to back; running out of bytes gives zeros and empty texts.
struct Reader {
    // A view, not a copy: the input bytes must outlive the Reader.
    QByteArrayView in;
    qsizetype at = 0;
    bool atEnd() const { return at >= in.size(); }
    uint8_t byte() { return atEnd() ? 0 : uint8_t(in[at++]); }
    QByteArray take(qsizetype n)
    {
        // Clamping to what is left meets the precondition of sliced and keeps the position from
        // passing the end, so a length that is too large yields just the remaining bytes.
        n = qBound<qsizetype>(0, n, in.size() - at);
        const QByteArray out = in.sliced(at, n).toByteArray();
        at += n;
        return out;
    }
    template <typename T>
    T number()
    {
        // A number cut off by the end of input gets zeros as its high bytes: with only 01 02 left,
        // a 32-bit read gives 0x0201, which is 513.
        QByteArray raw = take(sizeof(T));
        raw.resize(sizeof(T), '\0');
        return qFromLittleEndian<T>(raw.constData());
    }
    // A two-byte little-endian length, then that many bytes: 03 00 61 62 63 gives "abc".
    QByteArray chunk() { return take(number<uint16_t>()); }
    QString text() { return QString::fromUtf8(chunk()); }
};

// The rule of the D-Bus specification; QDBusObjectPath would warn and empty an invalid one.
bool validObjectPath(const QString &path)
{
    if (!path.startsWith(u'/'))
        return false;
    // The root path is the one valid path that ends in a slash, so it has to be accepted before
    // the trailing slash test.
    if (path.size() == 1)
        return true;
    if (path.endsWith(u'/') || path.contains(QStringLiteral("//")))
        return false;
    for (QChar c : path) {
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'/'))
            return false;
    }
    return true;
}

// Reads one value and, for containers, its children in place. For example 0B 02 00 01 02 2A 00 00
// 00 is a List of two items: Bool true and UInt32 42.
QVariant readValue(Reader &r, int depth)
{
    // The modulo gives every byte a meaning, so no input is rejected for its type: 13 wraps to 0
    // and reads as Bool.
    const uint8_t type = r.byte() % tag::Count;
    switch (type) {
    case tag::Bool: return bool(r.byte() & 1);
    case tag::Int32: return r.number<qint32>();
    case tag::UInt32: return r.number<quint32>();
    case tag::Int64: return r.number<qint64>();
    case tag::UInt64: return r.number<quint64>();
    case tag::Double: return r.number<double>();
    case tag::String: return r.text();
    case tag::StringList: {
        QStringList list;
        // The end-of-input test stops a large count from padding the list with empty texts once
        // the bytes run out.
        for (int n = r.byte() % kMaxItems; n > 0 && !r.atEnd(); --n)
            list << r.text();
        return list;
    }
    case tag::Bytes: return r.chunk();
    case tag::Path: {
        const QString path = r.text();
        // Text that is no valid path is kept as an ordinary string, so the input still yields an
        // argument and QDBusObjectPath never sees it.
        return validObjectPath(path) ? QVariant::fromValue(QDBusObjectPath(path)) : QVariant(path);
    }
    case tag::Variant:
        // At the depth limit the variant is still produced, but with an invalid QVariant inside.
        return QVariant::fromValue(QDBusVariant(depth < kMaxDepth ? readValue(r, depth + 1) : QVariant()));
    case tag::List: {
        QVariantList list;
        for (int n = r.byte() % kMaxItems; n > 0 && !r.atEnd() && depth < kMaxDepth; --n)
            list << readValue(r, depth + 1);
        return list;
    }
    default: {
        QVariantMap map;
        for (int n = r.byte() % kMaxItems; n > 0 && !r.atEnd() && depth < kMaxDepth; --n) {
            // The key is read in its own statement because key and value come from the same
            // stream, and the evaluation order of two reads within one call is not fixed. A
            // repeated key replaces the earlier value, so the map can end up smaller than its
            // count.
            const QString key = r.text();
            map.insert(key, readValue(r, depth + 1));
        }
        return map;
    }
    }
}

// --- the seed tool: real replies written in the input form ---

struct Writer {
    QByteArray out;
    void byte(uint8_t b) { out.append(char(b)); }
    template <typename T>
    void number(T v)
    {
        char raw[sizeof(T)];
        qToLittleEndian<T>(v, raw);
        out.append(raw, sizeof(T));
    }
    void chunk(const QByteArray &b)
    {
        // The length field has 16 bits. Without the cut, 65536 bytes would be announced as 0 and
        // the content would then be read as further values.
        const QByteArray kept = b.left(0xffff);
        number<uint16_t>(uint16_t(kept.size()));
        out.append(kept);
    }
    void text(const QString &s) { chunk(s.toUtf8()); }
};

void writeValue(Writer &w, const QVariant &v);

// What QtDBus leaves unread (arrays of paths, structures, dictionaries) read as lists and maps.
QVariant plain(const QDBusArgument &arg)
{
    switch (arg.currentType()) {
    case QDBusArgument::BasicType: return arg.asVariant();
    case QDBusArgument::VariantType: {
        QDBusVariant inner;
        arg >> inner;
        // The content of a variant can itself be a raw QDBusArgument and is unpacked too. The
        // result is wrapped in a QDBusVariant again, so that the seed keeps the variant layer that
        // the locked check depends on.
        const QVariant value = inner.variant();
        return QVariant::fromValue(
            QDBusVariant(value.canConvert<QDBusArgument>() ? plain(value.value<QDBusArgument>()) : value));
    }
    case QDBusArgument::ArrayType: {
        QVariantList list;
        arg.beginArray();
        while (!arg.atEnd())
            list << plain(arg);
        arg.endArray();
        return list;
    }
    // The input form has no tag for structures, so the fields become the items of a list, in
    // order.
    case QDBusArgument::StructureType: {
        QVariantList list;
        arg.beginStructure();
        while (!arg.atEnd())
            list << plain(arg);
        arg.endStructure();
        return list;
    }
    case QDBusArgument::MapType: {
        QVariantMap map;
        arg.beginMap();
        while (!arg.atEnd()) {
            arg.beginMapEntry();
            // Reading advances the argument, so the key must be taken before the value. Keys of
            // other basic types become text, the only kind of key the Map tag can hold.
            const QVariant key = plain(arg);
            map.insert(key.toString(), plain(arg));
            arg.endMapEntry();
        }
        arg.endMap();
        return map;
    }
    // The invalid QVariant returned here is later written as an empty list.
    default: return {};
    }
}

void writeValue(Writer &w, const QVariant &v)
{
    // Raw arguments are converted before any tag is written; the converted value then passes
    // through this function again and gets its own tag.
    if (v.canConvert<QDBusArgument>() && v.metaType() == QMetaType::fromType<QDBusArgument>())
        return writeValue(w, plain(v.value<QDBusArgument>()));
    if (v.metaType() == QMetaType::fromType<QDBusVariant>()) {
        w.byte(tag::Variant);
        return writeValue(w, v.value<QDBusVariant>().variant());
    }
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        w.byte(tag::Path);
        return w.text(v.value<QDBusObjectPath>().path());
    }
    // Signatures have no tag of their own and are written as String.
    if (v.metaType() == QMetaType::fromType<QDBusSignature>()) {
        w.byte(tag::String);
        return w.text(v.value<QDBusSignature>().signature());
    }
    // Narrow integers are widened to the nearest tag: bytes and 16-bit signed values go in as
    // Int32, 16-bit unsigned ones as UInt32.
    switch (v.metaType().id()) {
    case QMetaType::Bool: w.byte(tag::Bool); return w.byte(v.toBool());
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::Int: w.byte(tag::Int32); return w.number<qint32>(v.toInt());
    case QMetaType::UShort:
    case QMetaType::UInt: w.byte(tag::UInt32); return w.number<quint32>(v.toUInt());
    case QMetaType::LongLong: w.byte(tag::Int64); return w.number<qint64>(v.toLongLong());
    case QMetaType::ULongLong: w.byte(tag::UInt64); return w.number<quint64>(v.toULongLong());
    case QMetaType::Double: w.byte(tag::Double); return w.number<double>(v.toDouble());
    case QMetaType::QString: w.byte(tag::String); return w.text(v.toString());
    case QMetaType::QByteArray: w.byte(tag::Bytes); return w.chunk(v.toByteArray());
    case QMetaType::QStringList: {
        // Cut to 63 items because readValue takes the count modulo 64: a count of 64 would read
        // back as 0 and leave the items to be taken for separate values.
        const QStringList list = v.toStringList().mid(0, kMaxItems - 1);
        w.byte(tag::StringList);
        w.byte(uint8_t(list.size()));
        for (const QString &s : list)
            w.text(s);
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = v.toMap();
        w.byte(tag::Map);
        w.byte(uint8_t(qMin<qsizetype>(map.size(), kMaxItems - 1)));
        int n = 0;
        // The loop has the same limit as the count byte above; if the two differed, the reader
        // would lose its place in everything that follows.
        for (auto it = map.begin(); it != map.end() && n < kMaxItems - 1; ++it, ++n) {
            w.text(it.key());
            writeValue(w, it.value());
        }
        return;
    }
    default: {
        // Handles variant lists and whatever no case above names. A value that does not convert to
        // a list is written as an empty one, 0B 00.
        const QVariantList list = v.toList().mid(0, kMaxItems - 1);
        w.byte(tag::List);
        w.byte(uint8_t(list.size()));
        for (const QVariant &item : list)
            writeValue(w, item);
        return;
    }
    }
}

[[noreturn]] void writeSeeds(const QString &folder)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        fuzz::fail("no session bus for the seeds");
    QDir().mkpath(folder);
    const QString dbus = QStringLiteral("org.freedesktop.DBus");
    const QString dbusPath = QStringLiteral("/org/freedesktop/DBus");
    const QString props = QStringLiteral("org.freedesktop.DBus.Properties");
    int written = 0;
    // Sends one call, waits up to five seconds for the answer and writes it to a file under the
    // given name. Error replies are kept as well, with their arguments.
    auto ask = [&](const QString &name, QDBusMessage call) {
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        const bool isReply = reply.type() == QDBusMessage::ReplyMessage;
        // A method reply also goes in marked as an error, which must then say nothing.
        for (uint8_t flags : {0, 1}) {
            // An error reply is already marked as an error in the first pass, so a second file
            // would only repeat it.
            if (flags && !isReply)
                break;
            Writer w;
            // The low bit is set for an error reply and for the second pass over a normal one,
            // matching the test of data[0] in LLVMFuzzerTestOneInput.
            w.byte(flags | (isReply ? 0 : 1));
            for (const QVariant &arg : reply.arguments())
                writeValue(w, arg);
            QFile out(QDir(folder).filePath(name + (flags ? QStringLiteral("-as-error") : QString())));
            // Only files written in full are counted, and the count decides the exit status.
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(w.out) == w.out.size())
                ++written;
        }
    };
    auto method = [&](const QString &service, const QString &path, const QString &iface, const QString &member,
                      const QVariantList &args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, iface, member);
        m.setArguments(args);
        return m;
    };
    const QString collection = QStringLiteral("org.freedesktop.Secret.Collection");
    const QString service = QStringLiteral("org.freedesktop.Secret.Service");
    const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
    for (const QString &alias : {QStringLiteral("aliases/default"), QStringLiteral("collection/login"),
                                 QStringLiteral("collection/session"), QStringLiteral("aliases/none")}) {
        const QString path = secretsPath + u'/' + alias;
        // A slash in the file name would point into a subfolder, so "aliases/default" becomes
        // "aliases-default".
        const QString stem = QString(alias).replace(u'/', u'-');
        for (const QString &property : {QStringLiteral("Locked"), QStringLiteral("Label"), QStringLiteral("Created"),
                                        QStringLiteral("Items"), QStringLiteral("Nope")})
            ask(QStringLiteral("get-") + property.toLower() + u'-' + stem,
                method(kSecrets, path, props, QStringLiteral("Get"), {collection, property}));
        ask(QStringLiteral("getall-") + stem, method(kSecrets, path, props, QStringLiteral("GetAll"), {collection}));
    }
    ask(QStringLiteral("getall-service"), method(kSecrets, secretsPath, props, QStringLiteral("GetAll"), {service}));
    ask(QStringLiteral("read-alias-default"),
        method(kSecrets, secretsPath, service, QStringLiteral("ReadAlias"), {QStringLiteral("default")}));
    // The empty search map can be sent only because LLVMFuzzerInitialize registers its type with
    // QtDBus before calling writeSeeds.
    ask(QStringLiteral("search-items"),
        method(kSecrets, secretsPath, service, QStringLiteral("SearchItems"),
               {QVariant::fromValue(QMap<QString, QString>{})}));
    for (const QString &name : {kSecrets, dbus, QStringLiteral("org.example.Nobody")}) {
        // The last part of the bus name labels the file: "org.freedesktop.secrets" gives
        // "name-has-owner-secrets".
        ask(QStringLiteral("name-has-owner-") + name.section(u'.', -1).toLower(),
            method(dbus, dbusPath, dbus, QStringLiteral("NameHasOwner"), {name}));
        ask(QStringLiteral("get-name-owner-") + name.section(u'.', -1).toLower(),
            method(dbus, dbusPath, dbus, QStringLiteral("GetNameOwner"), {name}));
    }
    ask(QStringLiteral("list-activatable-names"), method(dbus, dbusPath, dbus, QStringLiteral("ListActivatableNames")));
    ask(QStringLiteral("list-names"), method(dbus, dbusPath, dbus, QStringLiteral("ListNames")));
    ask(QStringLiteral("get-id"), method(dbus, dbusPath, dbus, QStringLiteral("GetId")));
    ask(QStringLiteral("no-such-method"), method(dbus, dbusPath, dbus, QStringLiteral("NoSuchMethod")));
    std::fprintf(stderr, "secret_reply: %d seeds in %s\n", written, qPrintable(folder));
    std::exit(written > 0 ? 0 : 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QString seeds = qEnvironmentVariable("PM_FUZZ_SECRET_SEEDS");
    // An unset variable and an empty one both mean normal fuzzing.
    if (!seeds.isEmpty())
        writeSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool isReply = !(data[0] & 1);
    // The first byte holds only the flag. An input of one byte therefore gives an empty argument
    // list, which the first check below covers.
    Reader r{fuzz::bytes(data + 1, size - 1)};
    QVariantList arguments;
    // Each pass consumes at least the type byte, so the loop ends with the input. For example 00
    // 0A 00 01 is a normal reply with one argument, a variant holding true.
    while (!r.atEnd() && arguments.size() < kMaxItems)
        arguments << readValue(r, 0);

    const bool locked = platform::collectionLockedFromReply(isReply, arguments);
    const bool owned = platform::nameOwnedFromReply(isReply, arguments);
    const bool activatable = platform::nameActivatableFromReply(isReply, arguments, kSecrets);
    // The only rule here that covers the owned answer; the two checks below concern the other
    // readers.
    if ((!isReply || arguments.isEmpty()) && (locked || owned || activatable))
        fuzz::fail("an error reply or one without arguments said something");
    // constFirst needs a non-empty list; a locked answer on an empty one has already been reported
    // by the check above.
    if (locked && arguments.constFirst().metaType() != QMetaType::fromType<QDBusVariant>())
        fuzz::fail("a collection counted as locked on a value that is no variant");
    // toStringList also turns a single string into a list of one, so a lone String argument equal
    // to the service name satisfies this check.
    if (activatable && !arguments.constFirst().toStringList().contains(kSecrets))
        fuzz::fail("the service counted as activatable without being listed");
    return 0;
}
