#pragma once
// "Manage Servers": the operator's list of meet servers, edited in place and
// saved to the family key after every change; OK chooses the selected server.
// Controls carry their names as objectName (sbtnNew, EditName, tvServers...).
// Besides the list's own fields each server may carry its port and account
// (EditPort, EditUser, EditPassword); the password goes to the owner-only
// secret store beside the settings file, never into the settings file.
#include "database/server_table.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace orvane {

class RegistryIniFile;

class TfrmRegisteredServers : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRegisteredServers(QWidget* parent = nullptr);
    ~TfrmRegisteredServers() override;

    // The family key; set by the caller before the dialog is shown.
    RegistryIniFile* Registry = nullptr;
    // The chosen server's name after OK.
    QString SelectedName;

    const QString& CurrentName() const { return currentName_; }
    ServerTable& memServers() { return memServers_; }

    // Runs "Locate Server" and returns the chosen address on OK; tests
    // replace it.
    std::function<std::optional<QString>(QWidget* owner)> LocateServer;

    void LoadServers();
    void SaveServers();

    void reject() override;

public slots:
    // Loads the list once the dialog is visible (posted from showEvent).
    void WMLoadServers();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BeforePost();
    void RefreshGrid();
    void RefreshEditors();
    void UpdateButtons();
    void GridRowChanged(int row);
    void StorePassword();

    void sbtnNewClick();
    void sbtnDeleteClick();
    void sbtnSaveClick();
    void sbtnCancelClick();
    void sbtnHelpClick();
    void btnScanClick();
    void btnOKClick();

    ServerTable memServers_;
    QString currentName_;
    QString oldName_;
    bool loading_ = false;
    bool loadPosted_ = false;
    bool refreshing_ = false;
    bool typing_ = false;
    // The password typed for the record being edited, until it is posted.
    std::optional<QString> typedPassword_;

    QToolButton* sbtnNew_ = nullptr;
    QToolButton* sbtnDelete_ = nullptr;
    QToolButton* sbtnSave_ = nullptr;
    QToolButton* sbtnCancel_ = nullptr;
    QToolButton* sbtnHelp_ = nullptr;
    QTableWidget* tvServers_ = nullptr;
    QLineEdit* EditName_ = nullptr;
    QLineEdit* EditIP_ = nullptr;
    QLineEdit* EditHost_ = nullptr;
    QComboBox* dbcboLocation_ = nullptr;
    QLineEdit* EditPort_ = nullptr;
    QLineEdit* EditUser_ = nullptr;
    QLineEdit* EditPassword_ = nullptr;
    QPushButton* btnScan_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnWindowSize_ = nullptr;
};

} // namespace orvane
