// SPDX-License-Identifier: GPL-3.0-or-later
// Another program holding the clipboard, for the clipboard tests on the X display:
//   clipboard_owner serve|exit-on-request MIME=FILE...
// Offers each MIME type with the bytes of its file, prints "ready" once it owns the clipboard,
// and serves until it is ended. With exit-on-request it quits at the first request for data,
// without an answer, as a program that crashes mid-paste does.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>
#include <unistd.h>

namespace {

class OfferedData : public QMimeData {
public:
    explicit OfferedData(bool exitOnRequest) : m_exitOnRequest(exitOnRequest) {}

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        if (m_exitOnRequest)
            ::_exit(0);
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    bool m_exitOnRequest;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    auto *data = new OfferedData(args.first() == QLatin1String("exit-on-request"));
    for (const QString &offer : args.mid(1)) {
        const qsizetype eq = offer.indexOf(u'=');
        QFile file(offer.mid(eq + 1));
        if (eq <= 0 || !file.open(QIODevice::ReadOnly))
            return 2;
        data->setData(offer.left(eq), file.readAll());
    }
    QGuiApplication::clipboard()->setMimeData(data);
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
