/*
 * Builds the "Locate Server" dialog and drives its single scan action. The dialog owns a Transport
 * made from the settings passed to it. Each scan clears the list, disables OK, passes that
 * transport and ScanTimeoutMs to ScanForServers, and lists the strings that come back. On the
 * first showEvent the dialog centres itself and queues WMStartScan, which lets the window paint
 * and then clicks Scan. SelectedServerAddress turns the selected entry's text into an address
 * through ServerEntryAddress.
 */
#include "database/ui/find_nx_server.h"

#include "database/server_scan.h"
#include "images/program_images.h"
#include "platform/slot_guard.h"
#include "platform/ui/screen_centre.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace orvane {

namespace {

// The hourglass for the length of a scan, restored however the scan ends.
struct WaitCursor {
    // QApplication keeps override cursors on a stack, so each set here is paired with exactly one
    // restore.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmFindNXServer::TfrmFindNXServer(QWidget* parent, MeetServerSettings settings)
    : QDialog(parent)
    , nxWinsockTransport1_(std::make_unique<Transport>(std::move(settings)))
{
    setObjectName(QStringLiteral("frmFindNXServer"));
    setWindowTitle(QStringLiteral("Locate Server"));
    // Without WindowCloseButtonHint the title bar shows no close button; the dialog ends through
    // OK, Cancel or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* header = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgHeader"));
    picture->setPixmap(LocateServerPicture());
    picture->setFixedSize(48, 48);
    header->addWidget(picture);
    auto* title = new QLabel(QStringLiteral("Locate Server"), this);
    QFont tf(QStringLiteral("Tahoma"));
    tf.setPixelSize(24);
    tf.setBold(true);
    title->setFont(tf);
    header->addWidget(title, 1);
    auto* sbtnHelp = new QToolButton(this);
    sbtnHelp->setObjectName(QStringLiteral("sbtnHelp"));
    sbtnHelp->setToolTip(QStringLiteral("Help"));
    sbtnHelp->setIcon(HelpIcon());
    sbtnHelp->setFixedSize(24, 24);
    sbtnHelp->setAutoRaise(true);
    header->addWidget(sbtnHelp, 0, Qt::AlignTop);

    auto* intro = new QLabel(QStringLiteral("Click Scan to begin searching for any available servers.  Once located, "
                                            "select the server on the list and click OK."),
        this);
    intro->setWordWrap(true);
    lstServers_ = new QListWidget(this);
    lstServers_->setObjectName(QStringLiteral("lstServers"));
    lstServers_->setSelectionMode(QAbstractItemView::SingleSelection);

    btnScan_ = new QPushButton(QStringLiteral("Scan"), this);
    btnScan_->setObjectName(QStringLiteral("btnScan"));
    // Scan is never the default button, so Enter goes to OK rather than starting another scan.
    btnScan_->setAutoDefault(false);
    btnOK_ = new QPushButton(QStringLiteral("&OK"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnOK_->setEnabled(false);
    btnCancel_ = new QPushButton(QStringLiteral("Ca&ncel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnScan_);
    bottom->addStretch(1);
    bottom->addWidget(btnOK_);
    bottom->addWidget(btnCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(intro);
    layout->addWidget(new QLabel(QStringLiteral("Available Servers"), this));
    layout->addWidget(lstServers_, 1);
    layout->addLayout(bottom);

    btnWindowSize_ = new QPushButton(this);
    btnWindowSize_->setObjectName(QStringLiteral("btnWindowSize"));
    // The hidden 9 by 9 button only fixes the dialog's size: 312 + 9 + 8 = 329 wide and 286 + 9 +
    // 8 = 303 high.
    btnWindowSize_->setGeometry(312, 286, 9, 9);
    btnWindowSize_->hide();
    setFixedSize(btnWindowSize_->x() + btnWindowSize_->width() + 8, btnWindowSize_->y() + btnWindowSize_->height() + 8);

    ConnectGuarded(btnScan_, &QPushButton::clicked, this, &TfrmFindNXServer::btnScanClick);
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click acts as OK only while OK is enabled, which means after a scan has listed at
    // least one server.
    ConnectGuarded(lstServers_, &QListWidget::itemDoubleClicked, this, [this] {
        if (btnOK_->isEnabled())
            btnOK_->click();
    });
    ConnectGuarded(sbtnHelp, &QToolButton::clicked, this, [this, sbtnHelp] {
        // No help topic is assigned to this dialog.
        QWhatsThis::showText(sbtnHelp->mapToGlobal(QPoint(0, sbtnHelp->height())),
            QStringLiteral("Scan looks for meet servers on this computer and on the local network."), this);
    });
}

TfrmFindNXServer::~TfrmFindNXServer() = default;

void TfrmFindNXServer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // scanPosted_ limits the centring and the automatic scan to the first show.
    if (!scanPosted_) {
        scanPosted_ = true;
        CentreOnScreen(this);
        // The call is queued, so showEvent returns and the dialog appears before the scan runs.
        // WMStartScan must stay Q_INVOKABLE for invokeMethod to find it by name.
        QMetaObject::invokeMethod(this, "WMStartScan", Qt::QueuedConnection);
    }
}

void TfrmFindNXServer::WMStartScan()
{
    QApplication::processEvents();
    btnScan_->click();
}

void TfrmFindNXServer::btnScanClick()
{
    WaitCursor hourglass;
    lstServers_->clear();
    btnOK_->setEnabled(false);
    // The list and OK are reset first, so entries from an earlier scan never remain when this scan
    // finds nothing.
    lstServers_->addItems(ScanForServers(*nxWinsockTransport1_, ScanTimeoutMs));
    if (lstServers_->count() > 0) {
        lstServers_->setCurrentRow(0);
        btnOK_->setEnabled(true);
    }
}

QString TfrmFindNXServer::SelectedServerAddress() const
{
    const QListWidgetItem* item = lstServers_->currentItem();
    // currentItem can be set without being selected, so both are checked; in either failing case
    // the result is an empty string.
    if (!item || !item->isSelected())
        return {};
    return ServerEntryAddress(item->text());
}

} // namespace orvane
