// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ServerSettingsForm.h"
#include "core/RecordListModel.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

/// What the server settings editor reaches outside itself; the defaults are the live services.
struct ServerSettingsPorts {
    /// A root profile with a uid and a password credential.
    std::function<bool()> canManage;
    /// The signed-in uid and password (the empty text in token mode).
    std::function<std::optional<std::pair<qint64, QString>>()> signer;
    std::function<QCoro::Task<std::optional<ServerInfo>>(qint64, QString)> query;
    std::function<QCoro::Task<std::optional<ServerInfo>>(qint64, QString, Json)> update;
    std::function<QCoro::Task<bool>(qint64, QString, ServerSettingsSavePlan::EmailStep)> changeEmail;
    std::function<QCoro::Task<bool>(qint64, QString, const ServerSettingsSavePlan &)> changeCaptcha;
    std::function<QCoro::Task<bool>(qint64, QString, std::optional<Json>)> changeRateLimits;
    std::function<void(const ServerFeatures &)> updateFeatures;
    /// True when the user confirmed discarding the edits with the given label.
    std::function<QCoro::Task<bool>(QString confirmLabel)> confirmDiscard;
    std::function<void(QString)> notify;
    static ServerSettingsPorts live();
};

/// One line of the content: one row, or two rows of a pair group side by side.
struct ServerSettingsLine {
    QString id;
    QVariantList rows; // maps of the rows' fixed parts; the values come from `values`
};

class ServerSettingsLineModel : public RecordListModel<ServerSettingsLine> {
public:
    enum Role { IdRole = Qt::UserRole + 1, RowsRole };
    explicit ServerSettingsLineModel(QObject *parent = nullptr);
};

/// The root user's editor of the server's configuration: the rows by section or by search, the
/// unsaved-changes tracking against the last load, Undo, and the load and the save chain.
class ServerSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool dirty READ dirty NOTIFY changed)
    Q_PROPERTY(bool infoLoaded READ infoLoaded NOTIFY changed)
    Q_PROPERTY(bool allowLeave READ allowLeave NOTIFY changed)
    Q_PROPERTY(QString currentSection READ currentSection NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY textsChanged)
    Q_PROPERTY(int currentSectionIndex READ currentSectionIndex NOTIFY changed)
    Q_PROPERTY(QVariantMap sectionHeader READ sectionHeader NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(double cardWidth READ cardWidth WRITE setCardWidth NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *lines READ lines CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY changed)
    /// Every row's value by key, the Unlimited switches as "unlimited:<key>", the ports as "portApi"/"portTcp".
    Q_PROPERTY(QVariantMap values READ values NOTIFY valuesChanged)

public:
    explicit ServerSettingsState(QObject *parent = nullptr);
    explicit ServerSettingsState(ServerSettingsPorts ports, QObject *parent = nullptr);
    ~ServerSettingsState() override;

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool canManage() const { return m_ports.canManage(); }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] bool dirty() const { return m_dirty; }
    [[nodiscard]] bool infoLoaded() const { return m_info.has_value(); }
    [[nodiscard]] bool allowLeave() const { return m_allowLeave; }
    [[nodiscard]] QString currentSection() const { return settingsSectionName(m_section); }
    [[nodiscard]] SettingsSection section() const { return m_section; }
    [[nodiscard]] int currentSectionIndex() const { return int(m_section); }
    Q_INVOKABLE QString sectionNameAt(int index) const;
    [[nodiscard]] QVariantList sections() const;
    [[nodiscard]] QVariantMap sectionHeader() const;
    [[nodiscard]] QString searchText() const { return m_search; }
    void setSearchText(const QString &text);
    [[nodiscard]] bool searching() const { return !m_search.trimmed().isEmpty(); }
    [[nodiscard]] double cardWidth() const { return m_cardWidth; }
    void setCardWidth(double width);
    [[nodiscard]] ListModelBase *lines() { return &m_lines; }
    [[nodiscard]] const ServerSettingsLineModel &lineModel() const { return m_lines; }
    [[nodiscard]] int lineCount() const { return int(m_lines.rows().size()); }
    [[nodiscard]] QVariantMap values() const;
    [[nodiscard]] const ServerSettingsForm &form() const { return m_form; }
    [[nodiscard]] const std::optional<ServerInfo> &info() const { return m_info; }
    /// The keys shown now, line by line.
    [[nodiscard]] QList<QStringList> shownKeys() const;

    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    Q_INVOKABLE void toggleUnlimited(const QString &key, bool on);
    Q_INVOKABLE void selectSection(const QString &name);
    Q_INVOKABLE void undoChanges();
    Q_INVOKABLE bool useWideLayout(double width) const;
    /// Starts the load when the page opens.
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void save();
    Q_INVOKABLE void leave();
    /// The page is going: later answers change nothing.
    Q_INVOKABLE void close();

    QCoro::Task<void> loadSettings(bool showErrors);
    QCoro::Task<void> saveSettings();
    QCoro::Task<void> refreshNow();
    QCoro::Task<void> leaveNow();

signals:
    void changed();
    void valuesChanged();
    void textsChanged();
    /// The page may go now (the edits were saved, discarded, or there were none).
    void leaveRequested();

private:
    void applySettings(const ServerInfo &info);
    void onFieldChanged();
    void rebuildLines();
    void fail(const char *textKey);
    [[nodiscard]] QString text(const char *key) const;
    [[nodiscard]] QVariantMap rowMap(const ServerSettingDescriptor &row, bool withSection) const;

    ServerSettingsPorts m_ports;
    ServerSettingsForm m_form;
    ServerSettingsLineModel m_lines;
    std::optional<ServerInfo> m_info;
    bool m_loading = true;
    bool m_saving = false;
    bool m_dirty = false;
    bool m_allowLeave = false;
    bool m_suppressTracking = false;
    bool m_closed = false;
    SettingsSection m_section = SettingsSection::general;
    QString m_search;
    double m_cardWidth = 0;
};

} // namespace pm
