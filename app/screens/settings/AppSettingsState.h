// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SettingsSchema.h"
#include "core/RecordListModel.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pm {

/// One tile of the selected category, as the view draws it. `tile` names the view
/// ("switch", "radio", "labelDropdown", "group", "themeToggle", "font", "navigation",
/// "percentSlider", "intSlider", "previewSize", "customColors", "background", "placeholder",
/// "empty"); `labels` are the choices, `currentIndex` the chosen one (-1: none, `currentText` shown).
struct SettingRow {
    QString key;
    QString tile;
    QString title;
    QString description;
    QString icon;
    QVariant value;
    QStringList labels;
    int currentIndex = -1;
    QString currentText;
    bool enabled = true;
    QString valueText;
    double from = 0;
    double to = 1;
    double stepSize = 0;
    QVariantList children;
};

struct SettingsCategoryRow {
    int category = 0;
    QString title;
    QString icon;
};

struct SettingsHitRow {
    QString key;
    int category = 0;
    QString title;
    QString categoryTitle;
    QString icon;
};

class SettingRowModel : public RecordListModel<SettingRow> {
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TileRole,
        TitleRole,
        DescriptionRole,
        IconRole,
        ValueRole,
        LabelsRole,
        CurrentIndexRole,
        CurrentTextRole,
        EnabledRole,
        ValueTextRole,
        FromRole,
        ToRole,
        StepSizeRole,
        ChildrenRole
    };
    explicit SettingRowModel(QObject *parent = nullptr);
};

class SettingsCategoryModel : public RecordListModel<SettingsCategoryRow> {
public:
    enum Role { CategoryRole = Qt::UserRole + 1, TitleRole, IconRole };
    explicit SettingsCategoryModel(QObject *parent = nullptr);
};

class SettingsHitModel : public RecordListModel<SettingsHitRow> {
public:
    enum Role { KeyRole = Qt::UserRole + 1, CategoryRole, TitleRole, CategoryTitleRole, IconRole };
    explicit SettingsHitModel(QObject *parent = nullptr);
};

/// Asks a yes/no question in the app's alert (cancel answers no, confirm yes); true for yes.
QCoro::Task<bool> askYesNo(QString title, QString message, QString cancel, QString confirm);

/// What the page reaches beyond the settings store; the defaults are the live services.
struct AppSettingsPorts {
    std::function<QCoro::Task<void>()> shutdownMediaProxy;
    std::function<QCoro::Task<void>(QString family)> clearDrafts;
    std::function<void(double)> setWindowOpacity;
    std::function<void(QString mode)> applyIpOverrideMode;
    std::function<QCoro::Task<void>()> resetTrustedDomains;
    /// Asks a yes/no question (title, message); true for yes.
    std::function<QCoro::Task<bool>(QString, QString)> confirm;
    /// Lets the user choose one picture; none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>()> pickImage;
    std::function<void(QString text, bool error)> notify;
    [[nodiscard]] static AppSettingsPorts live();
};

/// The app settings page: the categories, the tiles of the selected one, the search and every
/// tile action. Tiles read their values afresh whenever the settings store reports a write.
class AppSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(pm::ListModelBase *categories READ categories CONSTANT)
    Q_PROPERTY(pm::ListModelBase *rows READ rows CONSTANT)
    Q_PROPERTY(pm::ListModelBase *hits READ hits CONSTANT)
    Q_PROPERTY(int selectedCategory READ selectedCategory WRITE selectCategory NOTIFY selectedCategoryChanged)
    Q_PROPERTY(bool searchMode READ searchMode WRITE setSearchMode NOTIFY searchChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY searchChanged)
    /// A query that is not blank: the page shows the hits instead of a category.
    Q_PROPERTY(bool searching READ searching NOTIFY searchChanged)
    Q_PROPERTY(QString layoutMode READ layoutMode NOTIFY layoutChanged)
    Q_PROPERTY(int wideScreenThreshold READ wideScreenThreshold NOTIFY layoutChanged)
    Q_PROPERTY(QString customFontName READ customFontName NOTIFY customFontNameChanged)
    Q_PROPERTY(QStringList fontValues READ fontValues CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit AppSettingsState(QObject *parent = nullptr);
    AppSettingsState(AppSettingsPorts ports, QObject *parent = nullptr);
    ~AppSettingsState() override;

    static constexpr int kMaxCustomPreviewMiB = 4096;
    static const QList<qint64> &previewSizeChoices();
    static const QStringList &customColorRoles();

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] ListModelBase *categories() { return &m_categories; }
    [[nodiscard]] ListModelBase *rows() { return &m_rows; }
    [[nodiscard]] ListModelBase *hits() { return &m_hits; }
    [[nodiscard]] SettingRowModel &rowModel() { return m_rows; }
    [[nodiscard]] SettingsHitModel &hitModel() { return m_hits; }
    [[nodiscard]] int selectedCategory() const { return m_selected; }
    Q_INVOKABLE void selectCategory(int category);
    [[nodiscard]] bool searchMode() const { return m_searchMode; }
    Q_INVOKABLE void setSearchMode(bool on);
    [[nodiscard]] QString query() const { return m_query; }
    Q_INVOKABLE void setQuery(const QString &query);
    [[nodiscard]] bool searching() const { return m_searchMode && !m_query.trimmed().isEmpty(); }
    /// Opens the hit's category and leaves the search.
    Q_INVOKABLE void chooseHit(int row);
    [[nodiscard]] QString layoutMode() const;
    [[nodiscard]] int wideScreenThreshold() const;
    /// The app's wide-layout rule for a window of this width.
    Q_INVOKABLE [[nodiscard]] bool isWide(double width) const;
    [[nodiscard]] QString customFontName() const { return m_customFontName; }
    [[nodiscard]] QStringList fontValues() const;
    [[nodiscard]] bool busy() const { return m_busy; }

    Q_INVOKABLE void changeSwitch(const QString &key, bool value);
    QCoro::Task<void> runChangeSwitch(QString key, bool value);
    /// The option whose label (in the window's language) is the chosen text; none: nothing.
    Q_INVOKABLE void selectOption(const QString &key, const QString &label);
    Q_INVOKABLE void changePercentSetting(const QString &key, double value);
    Q_INVOKABLE void changeLayoutThreshold(const QString &key, double value);
    Q_INVOKABLE void changeMaxCachedRooms(double value);
    /// A preset by its place among the labels; true when the last label ("Custom") asks for the dialog.
    Q_INVOKABLE bool selectPreviewSize(int index);
    /// The custom size dialog's text: a whole number of 0 to 4096 MiB is written (true); anything else is refused.
    Q_INVOKABLE bool enterCustomPreviewSize(const QString &text);
    Q_INVOKABLE void selectFont(const QString &value);
    QCoro::Task<void> runSelectFont(QString value);
    Q_INVOKABLE void setCustomFontName(const QString &name);
    /// The stored colour of a role, or an invalid value.
    Q_INVOKABLE [[nodiscard]] QVariant customColor(const QString &role) const;
    Q_INVOKABLE void setCustomColor(const QString &role, const QColor &color);
    Q_INVOKABLE void clearCustomColor(const QString &role);
    Q_INVOKABLE void resetCustomColors();
    QCoro::Task<void> runResetCustomColors();
    Q_INVOKABLE void pickBackgroundImage();
    QCoro::Task<void> runPickBackgroundImage();
    /// Checks the picture on a worker, then stores its path; a picture that cannot serve writes nothing.
    QCoro::Task<bool> useBackgroundImage(QString path);
    Q_INVOKABLE void clearBackgroundImage();
    Q_INVOKABLE void generateThemeFromBackground();
    QCoro::Task<void> runGenerateTheme();
    Q_INVOKABLE void resetTrustedDomains();
    QCoro::Task<void> runResetTrustedDomains();

signals:
    void textsChanged();
    void selectedCategoryChanged();
    void searchChanged();
    void layoutChanged();
    void customFontNameChanged();
    void busyChanged();

private:
    void rebuild();
    void rebuildHits();
    [[nodiscard]] SettingRow buildRow(const settingsschema::SettingsSchemaItem &item) const;
    [[nodiscard]] QString text(const char *key) const;
    void notify(const QString &text, bool error);
    void write(const QString &key, const QVariant &value);
    void migrateFontValue();
    void setBusy(bool on);

    AppSettingsPorts m_ports;
    SettingsCategoryModel m_categories;
    SettingRowModel m_rows;
    SettingsHitModel m_hits;
    int m_selected = 0;
    bool m_searchMode = false;
    QString m_query;
    QString m_customFontName;
    bool m_busy = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pm
