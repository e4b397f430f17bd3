// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/media/ImageGallery.h"
#include "services/media/ImageProvider.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace pm {

class Timer;

/// The full-window image viewer of one opening: the pages, which one is shown, each page's zoom
/// and rotation, the controls that hide after 3 s, thumbnails or full-size pictures, and the
/// save, share and copy-link actions. Every request is made at most once per key per opening.
class ImageLightboxState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Arguments, fixed once open() has run.
    Q_PROPERTY(QString url MEMBER m_url)
    Q_PROPERTY(QByteArray bytes MEMBER m_bytes)
    Q_PROPERTY(QString heroTag MEMBER m_heroTag)
    Q_PROPERTY(QVariantMap exif READ exif WRITE setExif NOTIFY opened)
    Q_PROPERTY(QVariant images WRITE setImages READ imagesArgument)
    Q_PROPERTY(int initialIndex MEMBER m_initialIndex)

    Q_PROPERTY(int count READ count NOTIFY opened)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(QString title READ title NOTIFY indexChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY indexChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY indexChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY indexChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged)
    Q_PROPERTY(bool hasExif READ hasExif NOTIFY opened)
    Q_PROPERTY(bool showExif READ showExif NOTIFY showExifChanged)
    Q_PROPERTY(bool showOriginal READ showOriginal NOTIFY pagesChanged)
    Q_PROPERTY(bool thumbnailToggleVisible READ thumbnailToggleVisible NOTIFY pagesChanged)
    Q_PROPERTY(bool shareAvailable READ shareAvailable CONSTANT)
    Q_PROPERTY(bool dragToCloseEnabled READ dragToCloseEnabled NOTIFY transformChanged)
    Q_PROPERTY(int revision READ revision NOTIFY pagesChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr qint64 kHideControlsMs = 3000;
    static constexpr qint64 kMessageMs = 4000;
    static constexpr double kMinScale = 0.1;
    static constexpr double kMaxScale = 10.0;
    static constexpr double kDismissFraction = 0.15;

    enum class ScaleState { initial, covering, originalSize, zoomedIn, zoomedOut };
    Q_ENUM(ScaleState)

    explicit ImageLightboxState(QObject *parent = nullptr);
    ~ImageLightboxState() override;

    void setImages(const QVariant &images);
    void setImageList(GalleryImageList images) { m_argumentImages = std::move(images); }
    [[nodiscard]] QVariant imagesArgument() const { return QVariant::fromValue(m_argumentImages); }
    [[nodiscard]] QVariantMap exif() const { return m_exif; }
    void setExif(const QVariantMap &exif) { m_exif = exif; }

    /// Builds the pages from the arguments, shows the controls with the timer running and asks
    /// for the opened image's blurhash.
    Q_INVOKABLE void open();

    [[nodiscard]] int count() const { return int(m_pages.size()); }
    [[nodiscard]] int index() const { return m_index; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString counterText() const;
    [[nodiscard]] bool hasPrevious() const { return m_index >= 1; }
    [[nodiscard]] bool hasNext() const { return m_index < count() - 1; }
    [[nodiscard]] bool controlsVisible() const { return m_controlsVisible; }
    [[nodiscard]] bool hasExif() const { return !m_exif.isEmpty(); }
    [[nodiscard]] bool showExif() const { return m_showExif; }
    [[nodiscard]] bool showOriginal() const { return m_showOriginal; }
    [[nodiscard]] bool thumbnailToggleVisible() const;
    [[nodiscard]] bool shareAvailable() const;
    [[nodiscard]] bool dragToCloseEnabled() const;
    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] const GalleryImage &image(int i) const { return m_pages.at(i).image; }

    /// What page i shows: source (the picture), thumbnail (under it or instead of it), blurhash,
    /// waiting (a spinner), needsTap (an address off the server's own), heroTag.
    Q_INVOKABLE [[nodiscard]] QVariantMap page(int i);

    // Paging and keys.
    Q_INVOKABLE void goToPage(int target);
    /// The pager settled on page i (a swipe or goToPage).
    Q_INVOKABLE void pageBecameCurrent(int i);
    /// Left, Right and Escape on key-down are handled (also at the ends); the rest is passed on.
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat = false);

    // Controls.
    Q_INVOKABLE void showControls();
    Q_INVOKABLE void toggleControls();
    Q_INVOKABLE void restartHideTimer();
    Q_INVOKABLE void toggleExif();
    Q_INVOKABLE void toggleOriginal();

    // Zoom and rotation of the shown page.
    Q_INVOKABLE [[nodiscard]] double scaleOf(int i) const;
    Q_INVOKABLE [[nodiscard]] double rotationOf(int i) const; // radians, never reduced to one turn
    Q_INVOKABLE [[nodiscard]] bool scaleKnown(int i) const;
    /// The page's view reports its scale (laid out, pinched).
    Q_INVOKABLE void reportScale(int i, double scale);
    Q_INVOKABLE void zoomBy(double factor);
    Q_INVOKABLE void rotateBy(int quarterTurns);
    /// A wheel step over the picture: a positive delta (towards the user) zooms out.
    Q_INVOKABLE void onPointerScroll(double deltaY);
    [[nodiscard]] ScaleState scaleState() const { return m_scaleState; }

    /// Whether a downward drag released at dy in a page of that height closes the viewer.
    Q_INVOKABLE [[nodiscard]] bool releasesToClose(double dy, double height) const;
    Q_INVOKABLE void requestClose() { emit closeRequested(); }
    /// The image (the file cache's copy, or a web address) the pager prefetches nothing of;
    /// the menu's actions.
    Q_INVOKABLE void save();
    Q_INVOKABLE void share();
    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void runMenuAction(const QString &value);
    /// The menu's entries as {value, text}; Share only where the system has a share sheet.
    Q_INVOKABLE [[nodiscard]] QVariantList contextMenu() const;
    /// A page's view asks for an address off the server's own after the user's tap.
    Q_INVOKABLE void loadAnyway(int i);

    [[nodiscard]] QString suggestedFileName(int i) const;
    [[nodiscard]] static QString thumbnailAddress(const QString &address);
    [[nodiscard]] bool isRemoteImage(int i) const;
    [[nodiscard]] bool showsThumbnail(int i) const;
    [[nodiscard]] std::optional<QString> blurhashFor(int i) const;
    /// The address for save and share: a web path as it is, else the server address of the hash.
    QCoro::Task<std::optional<QString>> resolveUrl(int i);
    /// What the requests cost so far, for the tests: fileUrl, getFile and fileInfo calls.
    [[nodiscard]] int addressRequests() const { return m_addressRequests; }
    [[nodiscard]] int fileRequests() const { return m_fileRequests; }
    [[nodiscard]] int infoRequests() const { return m_infoRequests; }

signals:
    void opened();
    void indexChanged();
    void controlsVisibleChanged();
    void showExifChanged();
    void pagesChanged();
    void transformChanged(int page);
    void messageChanged();
    void textsChanged();
    void closeRequested();
    /// The pager should animate to page i.
    void pageRequested(int i);

private:
    struct Page {
        GalleryImage image;
        media::ImageBytes held;
        std::optional<double> scale;
        double rotation = 0;
        bool tapped = false;
        bool addressAsked = false;
        std::optional<QString> resolved; // server address of the hash or path
    };
    struct CachedFile {
        bool done = false;
        std::optional<QString> file;
    };

    [[nodiscard]] QByteArray bytesOf(int i) const;
    [[nodiscard]] bool allowsAutomatically(const QString &address, const Page &page) const;
    void setScale(int i, double scale);
    void fetchBlurhash(int i);
    QCoro::Task<void> lookUpBlurhash(QString key);
    QCoro::Task<void> resolvePage(int i);
    QCoro::Task<void> fetchFile(QString address);
    QCoro::Task<void> doSave(int i);
    QCoro::Task<void> doShare(int i);
    QCoro::Task<QString> serverAddress(QString key);
    void show(const QString &key, const QString &suffix = {});
    void bump();

    QString m_url;
    QByteArray m_bytes;
    QString m_heroTag;
    QVariantMap m_exif;
    GalleryImageList m_argumentImages;
    int m_initialIndex = 0;

    std::vector<Page> m_pages;
    int m_index = 0;
    bool m_open = false;
    ScaleState m_scaleState = ScaleState::initial;
    bool m_showExif = false;
    bool m_controlsVisible = true;
    bool m_showOriginal = false;
    int m_revision = 0;
    QString m_message;
    std::unique_ptr<Timer> m_hideTimer;
    std::unique_ptr<Timer> m_messageTimer;

    QHash<QString, std::optional<QString>> m_resolvedByHash; // for save and share
    QHash<QString, CachedFile> m_files;                      // getFile by address
    QHash<QString, QString> m_blurhashes;                    // by hash
    QSet<QString> m_infoRequested;
    int m_addressRequests = 0;
    int m_fileRequests = 0;
    int m_infoRequests = 0;
};

} // namespace pm
