/*
 * Lets the operator keep a list of registered meet servers and choose one to connect to. The list
 * lives in memServers_, which LoadServers fills from Registry on the first show. Its callbacks tie
 * it to the screen: BeforePost checks and strips the fields, AfterPost and AfterDelete write the
 * whole list back, and StateChange and DataChange redraw the grid, editors and buttons. Editors
 * write directly into the current record. typing_ keeps redraws from overwriting what is being
 * typed, and loading_ keeps the load from validating or saving. btnOKClick posts any pending edit
 * and leaves the chosen name in SelectedName.
 */
#include "database/ui/registered_servers.h"

#include "database/server_list.h"
#include "database/ui/find_nx_server.h"
#include "platform/registry_ini.h"
#include "platform/slot_guard.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen_centre.h"

#include "images/program_images.h"
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <algorithm>
#include <utility>

namespace orvane {

namespace {

// Every header button is made the same way: a 24 by 24 auto-raised tool button with a standard
// style icon. The caller may replace the icon, as Help's is replaced.
QToolButton* HeaderButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setFixedSize(24, 24);
    b->setAutoRaise(true);
    return b;
}

// Marks a change that comes from an editor, which must not be overwritten
// by the refresh the change causes.
struct Typing {
    // The flag is set for the guard's lifetime and cleared in the destructor, so it is reset even
    // if a setter throws. Guards do not nest, because the destructor sets false instead of
    // restoring the earlier value.
    explicit Typing(bool& flag)
        : flag_(flag)
    {
        flag_ = true;
    }
    ~Typing() { flag_ = false; }
    bool& flag_;
};

} // namespace

TfrmRegisteredServers::TfrmRegisteredServers(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRegisteredServers"));
    setWindowTitle(QStringLiteral("Manage Servers"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    BuildControls();

    // The default locator runs TfrmFindNXServer modally. A cancel gives nullopt, while an accepted
    // dialog with nothing selected gives an empty string rather than nullopt.
    LocateServer = [](QWidget* owner) -> std::optional<QString> {
        TfrmFindNXServer dialog(owner);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.SelectedServerAddress();
    };

    // oldName_ holds the record's name before the edit, or is empty for an insert. Both
    // BeforePost's duplicate check and StorePassword's rename handling compare against it.
    memServers_.BeforeEdit = [this] { oldName_ = memServers_.Current().Name; };
    memServers_.BeforeInsert = [this] { oldName_.clear(); };
    memServers_.BeforePost = [this] { BeforePost(); };
    // While LoadServers inserts the stored records, nothing is saved or filed, so loading does not
    // rewrite the registry it is reading.
    memServers_.AfterPost = [this] {
        if (loading_)
            return;
        SaveServers();
        StorePassword();
    };
    memServers_.AfterDelete = [this] { SaveServers(); };
    memServers_.StateChange = [this] {
        UpdateButtons();
        RefreshEditors();
    };
    memServers_.DataChange = [this] {
        RefreshGrid();
        RefreshEditors();
        UpdateButtons();
    };
    UpdateButtons();
}

TfrmRegisteredServers::~TfrmRegisteredServers()
{
    // The filter is removed and the redraw callbacks are cleared before Close, so closing the
    // record set during teardown triggers no grid, editor or button updates.
    qApp->removeEventFilter(this);
    memServers_.DataChange = nullptr;
    memServers_.StateChange = nullptr;
    memServers_.Close();
}

void TfrmRegisteredServers::BuildControls()
{
    // Header: picture, title and the record buttons.
    auto* header = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgHeader"));
    picture->setPixmap(ManageServersPicture());
    picture->setFixedSize(48, 48);
    header->addWidget(picture);
    auto* title = new QLabel(QStringLiteral("Manage Servers"), this);
    QFont tf(QStringLiteral("Tahoma"));
    tf.setPixelSize(24);
    tf.setBold(true);
    title->setFont(tf);
    header->addWidget(title, 1);
    sbtnNew_ = HeaderButton(this, "sbtnNew", QStringLiteral("New Record"), QStyle::SP_FileIcon);
    sbtnDelete_ = HeaderButton(this, "sbtnDelete", QStringLiteral("Delete Record"), QStyle::SP_TrashIcon);
    sbtnSave_ = HeaderButton(this, "sbtnSave", QStringLiteral("Save Changes"), QStyle::SP_DialogSaveButton);
    sbtnCancel_ = HeaderButton(this, "sbtnCancel", QStringLiteral("Cancel Changes"), QStyle::SP_DialogCancelButton);
    sbtnHelp_ = HeaderButton(this, "sbtnHelp", QStringLiteral("Help"), QStyle::SP_DialogHelpButton);
    sbtnHelp_->setIcon(HelpIcon());
    for (QToolButton* b : {sbtnNew_, sbtnDelete_, sbtnSave_, sbtnCancel_, sbtnHelp_})
        header->addWidget(b, 0, Qt::AlignTop);

    // Left: the list.
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Registered Servers:"), this));
    tvServers_ = new QTableWidget(0, 2, this);
    tvServers_->setObjectName(QStringLiteral("tvServers"));
    tvServers_->setHorizontalHeaderLabels({QStringLiteral("Server Name"), QStringLiteral("Location")});
    tvServers_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvServers_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvServers_->setSelectionMode(QAbstractItemView::SingleSelection);
    tvServers_->setSortingEnabled(false);
    tvServers_->verticalHeader()->hide();
    tvServers_->horizontalHeader()->setSectionsMovable(false);
    tvServers_->horizontalHeader()->setStretchLastSection(true);
    tvServers_->setColumnWidth(0, 150);
    // Both columns in view: the name column and the widest location.
    int location = tvServers_->fontMetrics().horizontalAdvance(QStringLiteral("Location"));
    for (const QString& choice : {serverlist::LocationLanWan, serverlist::LocationLocalPc, serverlist::LocationRemote})
        location = std::max(location, tvServers_->fontMetrics().horizontalAdvance(choice));
    // Minimum width = 150 for the name column, plus the widest of "Location" and the three
    // location texts, plus 24 spare pixels, both frame edges and a scroll bar's width.
    tvServers_->setMinimumWidth(150 + location + 24 + 2 * tvServers_->frameWidth()
        + tvServers_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    left->addWidget(tvServers_);

    // Right: the editors.
    auto* form = new QFormLayout;
    EditName_ = new QLineEdit(this);
    EditName_->setObjectName(QStringLiteral("EditName"));
    EditName_->setMaxLength(serverlist::NameSize);
    // Room for a name of 40 characters of the font in use.
    EditName_->setMinimumWidth(EditName_->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('n'))) + 12);
    EditIP_ = new QLineEdit(this);
    EditIP_->setObjectName(QStringLiteral("EditIP"));
    EditIP_->setMaxLength(serverlist::IPSize);
    // Only digits and full stops can be typed; the whole address is checked
    // when the record is posted.
    EditIP_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,15}")), EditIP_));
    EditHost_ = new QLineEdit(this);
    EditHost_->setObjectName(QStringLiteral("EditHost"));
    EditHost_->setMaxLength(serverlist::HostSize);
    dbcboLocation_ = new QComboBox(this);
    dbcboLocation_->setObjectName(QStringLiteral("dbcboLocation"));
    dbcboLocation_->addItems({serverlist::LocationLanWan, serverlist::LocationLocalPc, serverlist::LocationRemote});
    // No location is shown until a record supplies one. Later, RefreshEditors selects the location
    // by text.
    dbcboLocation_->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Server Name:"), EditName_);
    form->addRow(QStringLiteral("IP Address:"), EditIP_);
    form->addRow(QStringLiteral("Hostname:"), EditHost_);
    form->addRow(QStringLiteral("Location:"), dbcboLocation_);
    // The server's own port and account; left empty, the program's settings
    // and the MySQL option file give them.
    EditPort_ = new QLineEdit(this);
    EditPort_->setObjectName(QStringLiteral("EditPort"));
    EditPort_->setMaxLength(serverlist::PortSize);
    // At most five digits can be typed (up to 99999); the range from 1 to 65535 is checked in
    // BeforePost.
    EditPort_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), EditPort_));
    EditPort_->setPlaceholderText(QStringLiteral("from the settings"));
    EditUser_ = new QLineEdit(this);
    EditUser_->setObjectName(QStringLiteral("EditUser"));
    EditUser_->setMaxLength(serverlist::UserSize);
    EditUser_->setPlaceholderText(QStringLiteral("from the MySQL option file"));
    EditPassword_ = new QLineEdit(this);
    EditPassword_->setObjectName(QStringLiteral("EditPassword"));
    EditPassword_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Port:"), EditPort_);
    form->addRow(QStringLiteral("User:"), EditUser_);
    form->addRow(QStringLiteral("Password:"), EditPassword_);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addStretch(1);

    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addLayout(right, 1);

    // Bottom: the dialog's buttons.
    btnScan_ = new QPushButton(QStringLiteral("&Locate New Server(s)"), this);
    btnScan_->setObjectName(QStringLiteral("btnScan"));
    btnScan_->setAutoDefault(false);
    btnOK_ = new QPushButton(QStringLiteral("&Connect to Selected Server"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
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
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    // The hidden corner marker fixes the client size: its right edge plus 8
    // by its bottom edge plus 8.
    btnWindowSize_ = new QPushButton(this);
    btnWindowSize_->setObjectName(QStringLiteral("btnWindowSize"));
    btnWindowSize_->setGeometry(566, 264, 9, 9);
    btnWindowSize_->hide();
    // The design size, larger where the font in use needs it.
    const QSize design(
        btnWindowSize_->x() + btnWindowSize_->width() + 8, btnWindowSize_->y() + btnWindowSize_->height() + 8);
    // With the marker at (566, 264), the design size is 566 + 9 + 8 = 583 by 264 + 9 + 8 = 281.
    // expandedTo grows either side to the layout's minimum, so a larger font is not clipped.
    setFixedSize(design.expandedTo(layout->minimumSize()));

    ConnectGuarded(sbtnNew_, &QToolButton::clicked, this, &TfrmRegisteredServers::sbtnNewClick);
    ConnectGuarded(sbtnDelete_, &QToolButton::clicked, this, &TfrmRegisteredServers::sbtnDeleteClick);
    ConnectGuarded(sbtnSave_, &QToolButton::clicked, this, &TfrmRegisteredServers::sbtnSaveClick);
    ConnectGuarded(sbtnCancel_, &QToolButton::clicked, this, &TfrmRegisteredServers::sbtnCancelClick);
    ConnectGuarded(sbtnHelp_, &QToolButton::clicked, this, &TfrmRegisteredServers::sbtnHelpClick);
    ConnectGuarded(btnScan_, &QPushButton::clicked, this, &TfrmRegisteredServers::btnScanClick);
    ConnectGuarded(btnOK_, &QPushButton::clicked, this, &TfrmRegisteredServers::btnOKClick);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmRegisteredServers::reject);
    ConnectGuarded(
        tvServers_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { GridRowChanged(row); });
    ConnectGuarded(tvServers_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnOK_->isEnabled())
            btnOK_->click();
    });
    // Typing into an editor edits the current record (or starts a new one
    // on an empty list), as data-bound editors do.
    ConnectGuarded(EditName_, &QLineEdit::textEdited, this, [this](const QString& t) {
        Typing typing(typing_);
        memServers_.SetName(t);
    });
    ConnectGuarded(EditIP_, &QLineEdit::textEdited, this, [this](const QString& t) {
        Typing typing(typing_);
        memServers_.SetIP(t);
    });
    ConnectGuarded(EditHost_, &QLineEdit::textEdited, this, [this](const QString& t) {
        Typing typing(typing_);
        memServers_.SetHost(t);
    });
    ConnectGuarded(EditPort_, &QLineEdit::textEdited, this, [this](const QString& t) {
        Typing typing(typing_);
        memServers_.SetPort(t);
    });
    ConnectGuarded(EditUser_, &QLineEdit::textEdited, this, [this](const QString& t) {
        Typing typing(typing_);
        memServers_.SetUser(t);
    });
    ConnectGuarded(EditPassword_, &QLineEdit::textEdited, this, [this](const QString& t) {
        Typing typing(typing_);
        // The password is not a field of the record. Starting the edit makes Save and Cancel
        // available, and the text waits in typedPassword_ until StorePassword files it after a
        // post.
        memServers_.Edit();
        typedPassword_ = t;
    });
    ConnectGuarded(dbcboLocation_, &QComboBox::activated, this,
        [this](int index) { memServers_.SetLocation(dbcboLocation_->itemText(index)); });

    // The filter is installed on the application so the shortcuts work whichever child has focus;
    // eventFilter limits them to this dialog's own widgets.
    qApp->installEventFilter(this);
    // The operator starts in the list (its first field once the list turns
    // out empty), not on a header button.
    tvServers_->setFocus();
}

void TfrmRegisteredServers::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // loadPosted_ limits centring and loading to the first show. The load is queued so that it
    // runs after the dialog has appeared.
    if (!loadPosted_) {
        loadPosted_ = true;
        CentreOnScreen(this);
        QMetaObject::invokeMethod(this, Guarded(this, [this] { WMLoadServers(); }), Qt::QueuedConnection);
    }
}

void TfrmRegisteredServers::WMLoadServers()
{
    // Without a Registry the chosen name is empty, so btnOKClick accepts without asking about a
    // change.
    currentName_ = Registry ? ReadChosenServer(*Registry) : QString();
    LoadServers();
    if (memServers_.IsEmpty())
        EditName_->setFocus();
    else
        tvServers_->setFocus();
}

void TfrmRegisteredServers::LoadServers()
{
    loading_ = true;
    memServers_.Open();
    if (Registry) {
        // Each stored server is inserted and posted in turn while loading_ is set, so BeforePost
        // skips its checks and AfterPost skips saving. Passwords are not part of these records.
        for (const RegisteredServer& r : orvane::LoadServers(*Registry)) {
            memServers_.Insert();
            memServers_.SetName(r.Name);
            memServers_.SetIP(r.IP);
            memServers_.SetHost(r.Host);
            memServers_.SetLocation(r.Location);
            memServers_.SetPort(r.Port);
            memServers_.SetUser(r.User);
            memServers_.Post();
        }
    }
    // The previously chosen server, matched ignoring case, becomes the current record.
    memServers_.LocateNameIgnoringCase(currentName_);
    loading_ = false;
    UpdateButtons();
}

void TfrmRegisteredServers::SaveServers()
{
    if (Registry)
        orvane::SaveServers(*Registry, memServers_.Records());
}

void TfrmRegisteredServers::BeforePost()
{
    if (loading_)
        return;
    // Every reader of the list strips the values, so they are checked and
    // stored stripped: the name chosen is then the name found.
    const RegisteredServer typed = memServers_.Current();
    // Location is kept as it is; Port and User are stripped on their own below. For example, "
    // Main Gym " is checked and stored as "Main Gym".
    const RegisteredServer r {StripBlanks(typed.Name), StripBlanks(typed.IP), StripBlanks(typed.Host), typed.Location};
    const QString port = StripBlanks(typed.Port);
    // The checks run in order: port, IP, the combined name/IP/host rule, then duplicate name. The
    // first failure shows its message, moves focus where there is a matching editor, and throws
    // PostAborted, so the record is not posted.
    if (!IsValidServerPort(port)) {
        MessageBox({this, QStringLiteral("Validation Error"),
            QStringLiteral("The port must be a number from 1 to 65535, or empty for the one in the settings."),
            QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok});
        EditPort_->setFocus();
        throw PostAborted();
    }
    // An empty IP is left to ServerValidationMessage, which judges name, IP and host together.
    if (!r.IP.isEmpty() && !IsValidIPAddress(r.IP)) {
        MessageBox({this, QStringLiteral("Validation Error"), QStringLiteral("Invalid IP Address"),
            QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok});
        EditIP_->setFocus();
        throw PostAborted();
    }
    const QString message = ServerValidationMessage(r.Name, r.IP, r.Host);
    if (!message.isEmpty()) {
        MessageBox({this, QStringLiteral("Validation Error"), message, QMessageBox::Warning, QMessageBox::Ok,
            QMessageBox::Ok});
        throw PostAborted();
    }
    // The check runs against the list stored in Registry, with oldName_ passed as the record's
    // name before this edit (empty for a new record).
    if (Registry && IsDuplicateServerName(*Registry, oldName_, r.Name)) {
        MessageBox({this, QStringLiteral("Duplicate Warning"), DuplicateServerText, QMessageBox::Warning,
            QMessageBox::Ok, QMessageBox::Ok});
        EditName_->setFocus();
        throw PostAborted();
    }
    // Stripped values are written back only after every check passes, so an aborted post leaves
    // exactly what was typed.
    memServers_.SetName(r.Name);
    memServers_.SetIP(r.IP);
    memServers_.SetHost(r.Host);
    memServers_.SetPort(port);
    memServers_.SetUser(StripBlanks(typed.User));
}

void TfrmRegisteredServers::StorePassword()
{
    // The typed password is taken and cleared in one step, so a later post with no new typing does
    // not file it again.
    const std::optional<QString> typed = std::exchange(typedPassword_, std::nullopt);
    if (!Registry)
        return;
    const RegisteredServer r = memServers_.Current();
    // A password typed here is stored only once a connection with it works;
    // until then the good one stays in the store.
    std::optional<QString> untried = typed;
    // A rename means oldName_ is non-empty and differs from the posted name by SameTextAscii.
    if (!oldName_.isEmpty() && !SameTextAscii(oldName_, r.Name)) {
        // A renamed entry takes its passwords along, the stored and the typed.
        const QString stored = StoredServerPassword(*Registry, oldName_);
        const std::optional<QString> oldTyped = TypedServerPassword(*Registry, oldName_);
        WriteServerPassword(*Registry, oldName_, QString());
        // The stored password moves to the new name only when the entry has a user; otherwise the
        // new name gets an empty one.
        WriteServerPassword(*Registry, r.Name, r.User.isEmpty() ? QString() : stored);
        if (!untried)
            untried = oldTyped;
    }
    // There are three outcomes. No user clears any stored password, and a typed empty password
    // clears it too. Any other typed password is filed as untried through SetTypedServerPassword.
    // With nothing typed and no rename, the store is left unchanged.
    if (r.User.isEmpty()) {
        // Without a user of its own the entry uses the option file's
        // account: no password of its own is kept.
        WriteServerPassword(*Registry, r.Name, QString());
    } else if (untried && untried->isEmpty()) {
        WriteServerPassword(*Registry, r.Name, QString()); // emptied on purpose
    } else if (untried) {
        SetTypedServerPassword(*Registry, r.Name, *untried);
    }
    // Redrawn so the password placeholder matches the store after this change.
    RefreshEditors();
}

void TfrmRegisteredServers::RefreshGrid()
{
    // refreshing_ stops setCurrentCell from reaching GridRowChanged and moving the record set
    // while the rows are rebuilt.
    refreshing_ = true;
    const QList<RegisteredServer>& records = memServers_.Records();
    // Rows are rebuilt from the records in their order each time, so RecNo doubles as the grid
    // row.
    tvServers_->setRowCount(int(records.size()));
    for (int i = 0; i < records.size(); ++i) {
        tvServers_->setItem(i, 0, new QTableWidgetItem(records[i].Name));
        tvServers_->setItem(i, 1, new QTableWidgetItem(records[i].Location));
    }
    const int row = memServers_.RecNo();
    if (row >= 0)
        tvServers_->setCurrentCell(row, 0);
    else
        tvServers_->clearSelection();
    refreshing_ = false;
}

void TfrmRegisteredServers::RefreshEditors()
{
    const RegisteredServer r = memServers_.Current();
    // Every editor is enabled only while memServers_ is active.
    const bool enabled = memServers_.Active();
    for (QWidget* w : {static_cast<QWidget*>(EditName_), static_cast<QWidget*>(EditIP_),
             static_cast<QWidget*>(EditHost_), static_cast<QWidget*>(dbcboLocation_), static_cast<QWidget*>(EditPort_),
             static_cast<QWidget*>(EditUser_), static_cast<QWidget*>(EditPassword_)})
        w->setEnabled(enabled);
    if (typing_)
        return; // the editors already show what is being typed
    // Each text is set only when it differs, because setText resets an editor's cursor and undo
    // history.
    if (EditPort_->text() != r.Port)
        EditPort_->setText(r.Port);
    if (EditUser_->text() != r.User)
        EditUser_->setText(r.User);
    // A stored password is never shown, only that there is one.
    if (!typedPassword_)
        EditPassword_->clear();
    // The placeholder shows whether a password is stored under the record's name. With no Registry
    // or an unnamed record, it stays empty.
    const bool stored = Registry && !r.Name.isEmpty() && !ReadServerPassword(*Registry, r.Name).isEmpty();
    EditPassword_->setPlaceholderText(stored ? QStringLiteral("(stored; type to replace)") : QString());
    if (EditName_->text() != r.Name)
        EditName_->setText(r.Name);
    if (EditIP_->text() != r.IP)
        EditIP_->setText(r.IP);
    if (EditHost_->text() != r.Host)
        EditHost_->setText(r.Host);
    // findText returns -1 for an empty or unknown location, and that clears the combo box.
    dbcboLocation_->setCurrentIndex(dbcboLocation_->findText(r.Location));
}

void TfrmRegisteredServers::UpdateButtons()
{
    const bool open = memServers_.Active();
    // Save and Cancel follow the edit state, and New and Locate need only an open list. Delete and
    // Connect also need at least one record.
    sbtnSave_->setEnabled(memServers_.Editing());
    sbtnCancel_->setEnabled(memServers_.Editing());
    sbtnNew_->setEnabled(open);
    btnScan_->setEnabled(open);
    const bool hasRecord = open && !memServers_.IsEmpty();
    sbtnDelete_->setEnabled(hasRecord);
    btnOK_->setEnabled(hasRecord);
}

void TfrmRegisteredServers::GridRowChanged(int row)
{
    // Ignored during a RefreshGrid rebuild, for row -1 of an emptied grid, and when the row is
    // already current.
    if (refreshing_ || row < 0 || row == memServers_.RecNo())
        return;
    // Leaving a record being edited posts it first; a refused post keeps it.
    if (memServers_.Editing() && !memServers_.Post()) {
        // RefreshGrid puts the grid's selection back on the record that stayed current.
        RefreshGrid();
        return;
    }
    memServers_.MoveTo(row);
}

bool TfrmRegisteredServers::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses made while the dialog is visible, and aimed at the dialog or one of its
    // children, are mapped; everything else takes the normal path.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    QAbstractButton* target = nullptr;
    // Ctrl+Backspace cancels, Ctrl+Delete deletes, and Ctrl+Return or Ctrl+Enter saves. Insert
    // adds a record whatever the modifiers.
    if (ctrl && key->key() == Qt::Key_Backspace)
        target = sbtnCancel_;
    else if (ctrl && key->key() == Qt::Key_Delete)
        target = sbtnDelete_;
    else if (ctrl && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
        target = sbtnSave_;
    else if (key->key() == Qt::Key_Insert)
        target = sbtnNew_;
    if (!target)
        return QDialog::eventFilter(watched, event);
    if (target->isEnabled())
        target->click();
    // A mapped key is consumed even when its button is disabled, so, for example, Insert never
    // reaches a focused line edit.
    return true;
}

void TfrmRegisteredServers::sbtnNewClick()
{
    // BeforeInsert clears oldName_, and StateChange then refreshes the editors and buttons.
    memServers_.Insert();
    EditName_->setFocus();
}

void TfrmRegisteredServers::sbtnDeleteClick()
{
    const auto answer = MessageBox(
        {this, QStringLiteral("Delete Warning"), QStringLiteral("Are you sure you want to delete this server?"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
    if (answer != QMessageBox::Yes)
        return;
    const QString name = memServers_.Current().Name;
    // The typed password is dropped. AfterDelete has already saved the list, so ServerNameExists
    // sees it without this record, and the stored password is cleared only when no remaining entry
    // has that name.
    typedPassword_.reset();
    memServers_.Delete();
    if (Registry && !name.isEmpty() && !ServerNameExists(*Registry, name))
        WriteServerPassword(*Registry, name, QString());
}

void TfrmRegisteredServers::sbtnSaveClick()
{
    memServers_.Post();
}

void TfrmRegisteredServers::sbtnCancelClick()
{
    // The typed password is dropped before Cancel, so the redraw that Cancel causes empties the
    // password editor.
    typedPassword_.reset();
    memServers_.Cancel();
}

void TfrmRegisteredServers::sbtnHelpClick()
{
    // No help topic is assigned to this dialog.
    QWhatsThis::showText(sbtnHelp_->mapToGlobal(QPoint(0, sbtnHelp_->height())),
        QStringLiteral("Keep the list of meet servers here. Choose a server and click \"Connect to Selected "
                       "Server\"."),
        this);
}

void TfrmRegisteredServers::btnScanClick()
{
    // Processing stops when there is no LocateServer, the dialog is cancelled, or no address is
    // returned. An empty address still continues.
    const std::optional<QString> address = LocateServer ? LocateServer(this) : std::nullopt;
    if (!address)
        return;
    const RegisteredServer r = RecordForLocatedServer(*address);
    // Port and User are not set for a located server.
    memServers_.Insert();
    memServers_.SetName(r.Name);
    memServers_.SetIP(r.IP);
    memServers_.SetHost(r.Host);
    memServers_.SetLocation(r.Location);
    RefreshEditors(); // left in insert state for the operator to complete
}

void TfrmRegisteredServers::btnOKClick()
{
    // A pending edit is posted first; if the post is refused, the dialog stays open.
    if (memServers_.Editing() && !memServers_.Post())
        return;
    SelectedName = memServers_.Current().Name;
    // No confirmation is needed for a first choice or when the same name is picked again. The
    // comparison is exact, so a name that differs only in case does ask.
    if (currentName_.isEmpty() || currentName_ == SelectedName) {
        accept();
        return;
    }
    const auto answer = MessageBox(
        {this, QStringLiteral("Change Database Warning"), ChangeServerWarningText(currentName_, SelectedName),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton});
    // Any answer other than Yes leaves the dialog open, with SelectedName already holding the new
    // choice.
    if (answer == QMessageBox::Yes)
        accept();
}

void TfrmRegisteredServers::reject()
{
    // reject is virtual, so Escape comes here too. The typed password is dropped and unposted
    // edits are cancelled before the dialog closes.
    typedPassword_.reset();
    memServers_.Cancel();
    QDialog::reject();
}

} // namespace orvane
