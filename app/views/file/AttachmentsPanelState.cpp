// SPDX-License-Identifier: GPL-3.0-or-later
#include "AttachmentsPanelState.h"

#include "FileCardRules.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/media/ImageGallery.h"

namespace pm {

namespace {
// Splits a list of attachment maps into images and other files and offers each group through its
// own list model. setAttachments() does the split and also keeps the image records, from which
// gallery() builds its list on request. The labels come from this table; textsChanged goes out
// when the language, the list or the expanded state changes.
const LocalizedText kTexts[] = {
    {"header", "Attachments", "附件", "附件"},
    {"collapse", "Collapse", "收起", "收"},
    {"expand", "Expand", "展开", "展"},
};
} // namespace

AttachmentListModel::AttachmentListModel(QObject *parent)
    : RecordListModel(
        {
            {AttachmentRole, "attachment",
             [](const FileAttachmentInfo &f) { return QVariant(attachmentToVariant(f)); }},
            {HashRole, "hash", [](const FileAttachmentInfo &f) { return QVariant(f.fileHash); }},
            {NameRole, "fileName", [](const FileAttachmentInfo &f) { return QVariant(f.fileName); }},
        },
        {}, parent)
{}

AttachmentsPanelState::AttachmentsPanelState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &AttachmentsPanelState::textsChanged);
}

void AttachmentsPanelState::setAttachments(const QVariantList &list)
{
    // An equal list ends here, so the rows stay as they are and no signal goes out.
    if (list == m_given)
        return;
    // Read before the members change, because a new list can alter what expanded() answers; the
    // comparison at the end needs the old value.
    const bool wasExpanded = expanded();
    m_given = list;
    QList<FileAttachmentInfo> images;
    QList<FileAttachmentInfo> others;
    int videos = 0;
    for (const QVariant &v : list) {
        const FileAttachmentInfo info = attachmentFromVariant(v.toMap());
        if (isImageAttachment(info)) {
            images << info;
            continue;
        }
        // Videos stay among the other files and are counted besides: two images, a video and a PDF
        // give two image rows, two file rows and a video count of 1.
        others << info;
        if (isVideoAttachment(info))
            ++videos;
    }
    m_videos = videos;
    m_imageInfos = images;
    m_images.setRows(images);
    m_files.setRows(others);
    emit attachmentsChanged();
    emit textsChanged();
    if (wasExpanded != expanded())
        emit expandedChanged();
}

QVariant AttachmentsPanelState::gallery() const
{
    // The hash stands as path and as file hash; there are no bytes in memory.
    GalleryImageList out;
    for (const FileAttachmentInfo &info : m_imageInfos) {
        GalleryImage image;
        image.media.path = info.fileHash;
        image.media.fileHash = info.fileHash;
        image.media.fileName = info.fileName;
        image.media.fileSize = info.fileSize;
        image.media.mimeType = info.mimeType;
        image.media.width = info.width;
        image.media.height = info.height;
        image.media.blurhash = info.blurhash;
        image.media.hasThumb = info.hasThumb;
        out << image;
    }
    return QVariant::fromValue(out);
}

// Only the collapsed text carries the count: with a total() of 3 the English text is "Expand (3)",
// and once expanded it is "Collapse".
QString AttachmentsPanelState::toggleText() const
{
    const QString language = L10n::instance().language();
    if (expanded())
        return lookupText(kTexts, QStringLiteral("collapse"), language);
    return lookupText(kTexts, QStringLiteral("expand"), language) + QStringLiteral(" (") + QString::number(total())
        + QLatin1Char(')');
}

QVariantMap AttachmentsPanelState::texts() const { return L10n::instance().texts(kTexts); }

void AttachmentsPanelState::toggle()
{
    // Negates expanded() rather than m_expanded, so the first toggle also flips the state in
    // effect.
    m_expanded = !expanded();
    emit expandedChanged();
    emit textsChanged();
}

} // namespace pm
