#pragma once
// "Setup": the display link, display periods, NCAA options, the MySQL
// account for Xpression and the name format. Modal; it shows the main
// window's settings, and every close (the Close button, Escape or the
// window's close box) writes its values to "Options". A UDP port or address
// typed only in part, UDP port 0 or a minimum display time above the maximum
// keeps it open, with a message, until it is put right. Changing the interface
// or the base address closes the serial port, so the next send opens the
// new one. Controls carry their names as objectName.
#include "display/setup_values.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace orvane {

class DeviceLink;
class RegistryIniFile;

class TfrmSetupUnits : public QDialog {
    Q_OBJECT
public:
    // Fills the controls from `settings`; writes to `programKey` on close.
    TfrmSetupUnits(
        const GeneratorSettings& settings, RegistryIniFile& programKey, DeviceLink& link, QWidget* parent = nullptr);

    // What the controls hold now.
    SetupValues Values() const;

    void cboCOMPortChange();
    void rgrpAddrClick();
    void btnCloseClick();

    void done(int result) override;

private:
    void FormCreate(const GeneratorSettings& settings);
    void FormClose();
    void EnableLinkControls();
    // Says which value cannot be saved as it stands; false keeps the dialog
    // open.
    bool ValuesAcceptable();

    RegistryIniFile& programKey_;
    // Its port is closed when the port or the base address changes.
    DeviceLink& link_;
    SetupValues opened_;
    bool closed_ = false;

    QComboBox* cboCOMPort = nullptr;
    QGroupBox* rgrpAddr = nullptr;
    QButtonGroup* addrGroup = nullptr;
    QLineEdit* EditPort = nullptr;
    QLineEdit* EditIP = nullptr;
    QSpinBox* EditRefreshMin = nullptr;
    QSpinBox* EditRefreshMax = nullptr;
    QSpinBox* EditCycleRate = nullptr;
    QCheckBox* chkSingleNCAA = nullptr;
    QButtonGroup* teamGroup = nullptr;
    QLineEdit* EditIPAddr = nullptr;
    QLineEdit* EditDatabase = nullptr;
    QLineEdit* EditUsername = nullptr;
    QLineEdit* EditPassword = nullptr;
    QButtonGroup* nameFormatGroup = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnWindowSize = nullptr;
};

} // namespace orvane
