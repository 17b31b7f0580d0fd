#pragma once
// "Locate Server": probes this machine and asks the network for meet servers;
// the operator picks one and the caller reads SelectedServerAddress.
// A scan starts as soon as the dialog is visible.
#include "database/server_scan.h"
#include "database/meet_client.h"

#include <QDialog>
#include <memory>

class QListWidget;
class QPushButton;

namespace orvane {

class TfrmFindNXServer : public QDialog {
    Q_OBJECT
public:
    // The dialog's own transport uses `settings` (by default the user's).
    explicit TfrmFindNXServer(QWidget* parent = nullptr, MeetServerSettings settings = MeetServerSettings::LoadUser());
    ~TfrmFindNXServer() override;

    // The address part of the selected entry; empty when none is selected.
    QString SelectedServerAddress() const;

    // How long the discovery broadcast waits for answers.
    int ScanTimeoutMs = ServerScanTimeoutMs;

    // Lets pending events run (so the dialog is painted), then scans.
    Q_INVOKABLE void WMStartScan();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnScanClick();

    std::unique_ptr<Transport> nxWinsockTransport1_;
    QListWidget* lstServers_ = nullptr;
    QPushButton* btnScan_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnWindowSize_ = nullptr;
    bool scanPosted_ = false;
};

} // namespace orvane
