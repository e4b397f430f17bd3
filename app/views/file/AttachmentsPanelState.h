// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/FileAttachmentInfo.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

class AttachmentListModel : public RecordListModel<FileAttachmentInfo> {
public:
    enum Role { AttachmentRole = Qt::UserRole + 1, HashRole, NameRole };
    explicit AttachmentListModel(QObject *parent = nullptr);
};

/// The attachments of a post or ticket: images for the strip, the rest as cards, the counts of
/// the summary and whether the panel is open.
class AttachmentsPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Maps as FileAttachmentInfo reads them, in the order of the post.
    Q_PROPERTY(QVariantList attachments READ attachments WRITE setAttachments NOTIFY attachmentsChanged)
    Q_PROPERTY(pm::ListModelBase *images READ images CONSTANT)
    Q_PROPERTY(pm::ListModelBase *files READ files CONSTANT)
    Q_PROPERTY(int total READ total NOTIFY attachmentsChanged)
    Q_PROPERTY(int imageCount READ imageCount NOTIFY attachmentsChanged)
    Q_PROPERTY(int videoCount READ videoCount NOTIFY attachmentsChanged)
    Q_PROPERTY(int otherCount READ otherCount NOTIFY attachmentsChanged)
    /// The images as the image viewer pages through them.
    Q_PROPERTY(QVariant gallery READ gallery NOTIFY attachmentsChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY textsChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    /// A list this long or shorter opens expanded.
    static constexpr int kOpenUpTo = 3;

    explicit AttachmentsPanelState(QObject *parent = nullptr);

    [[nodiscard]] QVariantList attachments() const { return m_given; }
    void setAttachments(const QVariantList &list);
    [[nodiscard]] ListModelBase *images() { return &m_images; }
    [[nodiscard]] ListModelBase *files() { return &m_files; }
    [[nodiscard]] int total() const { return int(m_given.size()); }
    [[nodiscard]] int imageCount() const { return m_images.count(); }
    [[nodiscard]] int videoCount() const { return m_videos; }
    [[nodiscard]] int otherCount() const { return total() - imageCount() - videoCount(); }
    [[nodiscard]] QVariant gallery() const;
    [[nodiscard]] bool expanded() const { return m_expanded.value_or(total() <= kOpenUpTo); }
    [[nodiscard]] QString toggleText() const;
    [[nodiscard]] QVariantMap texts() const;

    Q_INVOKABLE void toggle();

signals:
    void attachmentsChanged();
    void expandedChanged();
    void textsChanged();

private:
    QVariantList m_given;
    QList<FileAttachmentInfo> m_imageInfos;
    AttachmentListModel m_images;
    AttachmentListModel m_files;
    int m_videos = 0;
    std::optional<bool> m_expanded;
};

} // namespace pm
