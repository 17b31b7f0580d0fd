#include "app/server_connection_link.h"

#include "database/server_list.h"
#include "platform/log_categories.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace orvane {

namespace {

// The box of a program that waits for the server. The operator may be typing
// elsewhere, a barcode reader may send a Return, a keyboard may be bumped:
// no key ends the wait, only a click on "Stop Waiting" (or closing the box,
// which is aimed at it as deliberately: it never has the keyboard unless
// clicked).
class WaitBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            event->accept();
            return;
        default:
            QMessageBox::keyPressEvent(event);
        }
    }
};

} // namespace

ResumingConnectionUi::ResumingConnectionUi(
    std::unique_ptr<ServerConnectionUi> inner, std::function<QList<TaskDialogContent>()> transientDialogs)
    : inner_(std::move(inner))
    , transientDialogs_(std::move(transientDialogs))
{
}

ResumingConnectionUi::~ResumingConnectionUi()
{
    delete waitBox_.data();
}

void ResumingConnectionUi::SetWaiting(bool on, const QString& why)
{
    waiting_ = on;
    why_ = why;
    retrySame_ = false;
    attempts_ = 0;
    if (!on) {
        delete waitBox_.data();
        return;
    }
    // The first attempt holds the thread for as long as the server takes to
    // answer (the whole connect time-out for a hung one): the box is on the
    // screen before it, so a restarted program never shows nothing.
    showWaitBox();
    QWindow* window = waitBox_ ? waitBox_->windowHandle() : nullptr;
    QElapsedTimer shown;
    shown.start();
    while (window && !window->isExposed() && shown.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int ResumingConnectionUi::ShowTaskDialog(const TaskDialogContent& content)
{
    if (!waiting_ || !transientDialogs_ || !transientDialogs_().contains(content))
        return inner_->ShowTaskDialog(content);
    ++attempts_;
    showWaitBox();
    // Wait without holding anything else: the box's button ends the wait.
    QEventLoop loop;
    QTimer retry;
    retry.setSingleShot(true);
    QObject::connect(&retry, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(waitBox_.data(), &QDialog::finished, &loop, &QEventLoop::quit);
    retry.start(retryMs);
    loop.exec();
    if (!waitBox_ || !waitBox_->isVisible()) {
        // "Stop Waiting": the operator decides, as at any start.
        SetWaiting(false, {});
        return inner_->ShowTaskDialog(content);
    }
    retrySame_ = true;
    return TaskDialogResultYes; // "select a server": the same one, below
}

bool ResumingConnectionUi::RunManageServers(RegistryIniFile& registry, QString* selectedName)
{
    if (retrySame_) {
        retrySame_ = false;
        // The server just tried: the one chosen last here, or else the one
        // the program started with (a server is recorded only once it works).
        *selectedName = chosen_.isEmpty() ? ReadChosenServer(registry) : chosen_;
        return !selectedName->isEmpty();
    }
    const bool chosen = inner_->RunManageServers(registry, selectedName);
    if (chosen)
        chosen_ = *selectedName;
    return chosen;
}

void ResumingConnectionUi::ShowErrorMessage(const QString& caption, const QString& text)
{
    if (quietRestart_)
        return;
    inner_->ShowErrorMessage(caption, text);
}

void ResumingConnectionUi::showWaitBox()
{
    const QString text = why_
        + (attempts_ == 0 ? QStringLiteral("\n\nOrvane connects to the server again.")
                          : QStringLiteral("\n\nOrvane waits for the server to answer and tries again every %1 "
                                           "seconds (attempt %2).")
                                .arg(retryMs / 1000.0)
                                .arg(attempts_));
    if (!waitBox_) {
        auto* box = new WaitBox(QMessageBox::Information, QStringLiteral("Waiting for the Server"), text);
        box->setObjectName(QStringLiteral("waitForServer"));
        box->setWindowModality(Qt::NonModal);
        // It tells; it does not take the keys meant for another window.
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->setStandardButtons(QMessageBox::NoButton);
        QPushButton* stop = box->addButton(QStringLiteral("Stop Waiting"), QMessageBox::RejectRole);
        // Neither the default button (Return, Enter) nor one that takes the
        // focus (Space).
        stop->setAutoDefault(false);
        stop->setDefault(false);
        stop->setFocusPolicy(Qt::NoFocus);
        box->setAttribute(Qt::WA_DeleteOnClose);
        waitBox_ = box;
        box->show();
    } else {
        waitBox_->setText(text);
    }
}

ServerConnectionLink::ServerConnectionLink(
    std::unique_ptr<ServerConnectionUi> ui, AppExceptionInstaller installer, MeetServerSettings settings)
    : registry_(FamilyKey)
    , ui_(std::make_unique<ResumingConnectionUi>(std::move(ui),
          [this] {
              return QList<TaskDialogContent> {
                  ServerUnreachableDialog(connection_.ServerName(), connection_.ReasonText()),
                  DatabaseUnusableDialog(connection_.ServerName()),
              };
          }))
    , installer_(std::move(installer))
    , connection_(registry_, *ui_, std::move(settings))
{
}

ServerConnectionLink::~ServerConnectionLink()
{
    if (installer_)
        installer_({});
}

void ServerConnectionLink::InstallAppException(const QList<QTimer*>& timers)
{
    for (QTimer* timer : timers)
        connection_.AddTimer(timer);
    if (installer_)
        installer_([this](QObject* sender, std::exception_ptr e) {
            bool restart = true;
            if (e && lostHook_ && IsConnectionLost(e)) {
                // What the next program needs is kept before it starts; a
                // failure to keep it does not stop the restart.
                try {
                    restart = lostHook_();
                } catch (...) {
                }
            }
            ui_->SetRestartHeld(!restart);
            connection_.AppException(sender, e);
            ui_->SetRestartHeld(false);
            if (!restart)
                qCWarning(lcQueue).noquote() << "No restart after all: the meet server" << connection_.ServerName()
                                             << "was lost again right after each restart; this program waits";
        });
}

void ServerConnectionLink::SetConnectionLostHook(std::function<bool()> hook)
{
    lostHook_ = std::move(hook);
    // The program that keeps its state restarts at once; the next one says
    // why, so no box waits for a click in between.
    ui_->SetQuietRestart(lostHook_ != nullptr);
}

} // namespace orvane
