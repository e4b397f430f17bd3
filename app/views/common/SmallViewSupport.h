// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSize>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

namespace pm {

/// Decode size in device pixels for a drawn size: each side present, a number and above 0 times the
/// ratio, rounded half away from zero; otherwise none.
[[nodiscard]] std::pair<std::optional<int>, std::optional<int>>
decodeSizeForRatio(std::optional<double> width, std::optional<double> height, double ratio);

/// The size an image of `original` pixels decodes to for a decode box (either side may be none):
/// it fits inside the box with its aspect ratio kept and is never enlarged. Both none: unchanged.
[[nodiscard]] QSize resizedImageSize(QSize original, std::optional<int> width, std::optional<int> height);

/// The text a one-field dialog yields: trimmed; none when empty and empty is not allowed.
[[nodiscard]] std::optional<QString> submittedText(const QString &text, bool allowEmpty);

/// Writes plain text to the system clipboard; false when the clipboard is not there or did not take
/// the text. Never throws.
QCoro::Task<bool> copyTextToClipboard(QString text);

/// For QML: ImageSizing.decodeSize(w, h, ratio) as an Image's sourceSize (0 for a side left free).
class ImageSizing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE [[nodiscard]] QSize decodeSize(const QVariant &width, const QVariant &height, double ratio) const;
};

/// For QML: TextInputRules.submitted(text, allowEmpty) → the trimmed text or undefined.
class TextInputRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE [[nodiscard]] QVariant submitted(const QString &text, bool allowEmpty) const;
};

/// For QML: Clipboard.copyText(text), true when the clipboard took the text.
class ClipboardText : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Clipboard)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE bool copyText(const QString &text);
};

} // namespace pm
