// SPDX-License-Identifier: GPL-3.0-or-later
// The floor the client's start-up is measured against: a Qt Quick window with Controls Material and one
// label, on the same Qt, reporting its first drawn frame the way the client does.
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <memory>
#include <time.h>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 1280; height: 800; visible: true
    title: "bare"
    Label { anchors.centerIn: parent; text: "Sign in" }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    const QString path = qEnvironmentVariable("PM_FIRST_FRAME_FILE");
    if (window && !path.isEmpty()) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [path, connection] {
                QObject::disconnect(*connection);
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                QFile out(path);
                if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    out.write(QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec));
            },
            Qt::DirectConnection);
    }
    return app.exec();
}
