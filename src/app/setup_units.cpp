/*
 * Builds the "Setup" dialog from a snapshot of the settings, keeps that snapshot in `opened_`, and
 * reads the controls back through `Values()` whenever something needs the current state. Controls
 * are filled before any signal is connected, so only the operator's own changes to the interface
 * or the base address reach `link_.ClosePort()`. Every way out of the dialog passes through
 * `done()`, which runs `CheckSetupValues` and refuses to close on a problem. Once the values pass,
 * `FormClose()` saves exactly once through `closed_`, handing `SaveSetupValues` both the current
 * values and `opened_`.
 */
#include "app/setup_units.h"

#include "display/device_link.h"
#include "display/generator_settings.h"
#include "images/program_images.h"
#include "platform/registry_ini.h"
#include "platform/ui/object_name.h"
#include "platform/slot_guard.h"
#include "platform/ui/message_box.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orvane {

namespace {

// A radio group: the buttons in `columns` columns, ids 0, 1, ...; no button
// checked until one is chosen.
template<std::size_t N>
QButtonGroup* RadioGroup(
    QGroupBox* box, const char* name, const std::array<const char*, N>& captions, int columns, QObject* owner)
{
    // The group box carries the name, and each button gets the name plus "Item" and its index, so
    // the third button of "rgrpAddr" is "rgrpAddrItem2".
    box->setObjectName(QString::fromLatin1(name));
    auto* group = new QButtonGroup(owner);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < static_cast<int>(N); ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(captions[i]), box);
        button->setObjectName(QStringLiteral("%1Item%2").arg(QString::fromLatin1(name)).arg(i));
        // The id is the caption's index, so `checkedId()` maps straight back to that array index,
        // and gives -1 while no button is checked.
        group->addButton(button, i);
        // Buttons fill row by row: with 4 columns, button 5 lands in row 1, column 1.
        grid->addWidget(button, i / columns, i % columns);
    }
    return group;
}

void Select(QButtonGroup* group, int id)
{
    // An id with no button, such as -1 or one past the end, finds nothing and leaves the group as
    // it was.
    if (QAbstractButton* button = group->button(id))
        button->setChecked(true);
}

QSpinBox* Spin(const char* name, setup::SpinLimits limits, int value)
{
    auto* spin = named(new QSpinBox, name);
    // The range is set before the value so the value is limited to `limits`; set in the other
    // order, it would first be clamped to the spin box's default range.
    spin->setRange(limits.min, limits.max);
    spin->setValue(value);
    return spin;
}

QToolButton* HeaderButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = named(new QToolButton(parent), name);
    b->setToolTip(hint);
    // This is the parent style's standard icon; a caller may replace it afterwards, as the Help
    // button does.
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    return b;
}

// The width a line edit needs to show `text` whole, and as many password
// characters when it hides what is typed.
int TextEditWidth(QLineEdit* edit, const QString& text)
{
    const QFontMetrics metrics = edit->fontMetrics();
    int width = metrics.horizontalAdvance(text);
    // The style is asked which character this edit shows in place of typed ones.
    const QChar mask(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
    if (edit->echoMode() == QLineEdit::Password)
        width = std::max(width, metrics.horizontalAdvance(QString(text.size(), mask)));
    QStyleOptionFrame option;
    option.initFrom(edit);
    // The frame width comes from the style for this edit, so it follows the platform's look.
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    // The frame and the edit's own inner margins on both sides.
    return width + 2 * option.lineWidth + 2 * 2 + 4;
}

QLineEdit* MaskedEdit(const char* name, const QString& mask, const QString& text)
{
    auto* edit = named(new QLineEdit, name);
    // The anchored pattern makes the whole text match the mask, not just part of it; the validator
    // is parented to the edit and goes away with it.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QRegularExpression::anchoredPattern(mask)), edit));
    edit->setText(text);
    return edit;
}

} // namespace

TfrmSetupUnits::TfrmSetupUnits(
    const GeneratorSettings& settings, RegistryIniFile& programKey, DeviceLink& link, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , programKey_(programKey)
    , link_(link)
{
    setObjectName(QStringLiteral("frmSetupUnits"));
    setWindowTitle(QStringLiteral("Setup"));
    // All controls exist once this returns, which `Values()` and the slots rely on.
    FormCreate(settings);
}

void TfrmSetupUnits::FormCreate(const GeneratorSettings& settings)
{
    const SetupValues v = SetupValues::FromSettings(settings);
    // Kept unchanged for `FormClose`, which passes it to `SaveSetupValues` next to what the
    // controls hold at that point.
    opened_ = v;

    // Header: picture, title and two buttons without an action.
    auto* header = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgHeader"));
    picture->setPixmap(SetupPicture());
    header->addWidget(picture);
    auto* title = new QLabel(QStringLiteral("Setup Units"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    QToolButton* help = HeaderButton(this, "sbtnHelp", QStringLiteral("Help"), QStyle::SP_DialogHelpButton);
    // The program's own help picture replaces the style icon that `HeaderButton` set.
    help->setIcon(HelpIcon());
    header->addWidget(help);
    header->addWidget(HeaderButton(this, "sbtnClose", QStringLiteral("Close Window"), QStyle::SP_DialogCloseButton));

    // Communications.
    auto* comms = named(new QGroupBox(QStringLiteral("Communications Setup")), "grpCommunications");
    auto* commsLayout = new QFormLayout(comms);
    cboCOMPort = named(new QComboBox, "cboCOMPort");
    // The item order follows `setup::PortChoices`, so the combo's index is `portIndex`.
    for (const char* port : setup::PortChoices)
        cboCOMPort->addItem(QString::fromLatin1(port));
    cboCOMPort->setCurrentIndex(v.portIndex);
    commsLayout->addRow(QStringLiteral("Interface:"), cboCOMPort);
    rgrpAddr = new QGroupBox(QStringLiteral("I/O Base Address"));
    // The captions are copied into a plain array because `RadioGroup` takes one of fixed size; the
    // size comes from `BaseAddrChoices` at compile time.
    std::array<const char*, setup::BaseAddrChoices.size()> addrCaptions {};
    for (std::size_t i = 0; i < addrCaptions.size(); ++i)
        addrCaptions[i] = setup::BaseAddrChoices[i].caption;
    // The button group is a plain `QObject` owned by the dialog, not a widget inside the box.
    addrGroup = RadioGroup(rgrpAddr, "rgrpAddr", addrCaptions, 4, this);
    Select(addrGroup, v.baseAddrIndex);
    commsLayout->addRow(rgrpAddr);
    EditPort = MaskedEdit("EditPort", setup::UdpPortMask(), v.UDPPort);
    commsLayout->addRow(QStringLiteral("UDP Port:"), EditPort);
    EditIP = MaskedEdit("EditIP", setup::IpAddrMask(), v.IPAddr);
    commsLayout->addRow(QStringLiteral("IP Addr:"), EditIP);

    // Intervals and NCAA.
    auto* intervals = named(new QGroupBox(QStringLiteral("Intervals and Settings")), "grpIntervals");
    auto* intervalsLayout = new QGridLayout(intervals);
    EditRefreshMin = Spin("EditRefreshMin", setup::IntervalLimits, v.Interval);
    EditRefreshMax = Spin("EditRefreshMax", setup::IntervalMaxLimits, v.IntervalMax);
    EditCycleRate = Spin("EditCycleRate", setup::CycleRateLimits, v.CycleRate);
    intervalsLayout->addWidget(new QLabel(QStringLiteral("Display scores for:")), 0, 0);
    intervalsLayout->addWidget(new QLabel(QStringLiteral("Minimum")), 0, 1);
    intervalsLayout->addWidget(EditRefreshMin, 0, 2);
    intervalsLayout->addWidget(new QLabel(QStringLiteral("secs")), 0, 3);
    intervalsLayout->addWidget(new QLabel(QStringLiteral("Maximum")), 1, 1);
    intervalsLayout->addWidget(EditRefreshMax, 1, 2);
    intervalsLayout->addWidget(new QLabel(QStringLiteral("secs")), 1, 3);
    intervalsLayout->addWidget(new QLabel(QStringLiteral("NCAA Cycle Rate:")), 2, 0, 1, 2);
    intervalsLayout->addWidget(EditCycleRate, 2, 2);
    intervalsLayout->addWidget(new QLabel(QStringLiteral("secs")), 2, 3);
    chkSingleNCAA = named(new QCheckBox(QStringLiteral("Use single NCAA lineup block?")), "chkSingleNCAA");
    chkSingleNCAA->setChecked(v.UseSingleNCAA);
    intervalsLayout->addWidget(chkSingleNCAA, 3, 0, 1, 4);
    auto* rgrpTeam = new QGroupBox(QStringLiteral("NCAA Team ID to use"));
    teamGroup = RadioGroup(rgrpTeam, "rgrpTeam", setup::TeamChoices, 3, this);
    Select(teamGroup, v.teamIndex);

    // MySQL for Xpression.
    auto* mysql = named(new QGroupBox(QStringLiteral("MySQL Settings for Xpression")), "grpMySQL");
    auto* mysqlLayout = new QFormLayout(mysql);
    EditIPAddr = named(new QLineEdit(v.MySQLServer), "EditIPAddr");
    EditDatabase = named(new QLineEdit(v.MySQLDatabase), "EditDatabase");
    EditUsername = named(new QLineEdit(v.MySQLUser), "EditUsername");
    EditPassword = named(new QLineEdit(v.MySQLPass), "EditPassword");
    // Password mode is set before the widths are measured, so `TextEditWidth` also counts the mask
    // characters.
    EditPassword->setEchoMode(QLineEdit::Password);
    // Wide enough for a server with its port ("127.0.0.1:42752") and for as
    // many password characters, with the font in use.
    for (QLineEdit* edit : {EditIPAddr, EditDatabase, EditUsername, EditPassword})
        edit->setMinimumWidth(TextEditWidth(edit, QStringLiteral("127.0.0.1:42752")));
    mysqlLayout->addRow(QStringLiteral("MySQL Server IP:"), EditIPAddr);
    mysqlLayout->addRow(QStringLiteral("MySQL Database:"), EditDatabase);
    mysqlLayout->addRow(QStringLiteral("Username:"), EditUsername);
    mysqlLayout->addRow(QStringLiteral("Password:"), EditPassword);

    auto* rgrpNameFormat = new QGroupBox(QStringLiteral("Name Display Format"));
    nameFormatGroup = RadioGroup(rgrpNameFormat, "rgrpNameFormat", setup::NameFormatChoices, 2, this);
    Select(nameFormatGroup, v.nameFormatIndex);

    btnClose = named(new QPushButton(QStringLiteral("&Close")), "btnClose");

    auto* left = new QVBoxLayout;
    left->addWidget(comms);
    left->addWidget(intervals);
    auto* right = new QVBoxLayout;
    right->addWidget(mysql);
    right->addWidget(rgrpNameFormat);
    right->addWidget(rgrpTeam);
    right->addStretch(1);
    right->addWidget(btnClose, 0, Qt::AlignRight);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(columns, 1);
    // Tight spacing: everything fits the dialog's fixed size.
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    // By now the top layout sits on the dialog and every group box has been reparented under it,
    // each with the layout made for it above, so `layout()` is never null here.
    for (QGroupBox* box : findChildren<QGroupBox*>()) {
        box->layout()->setContentsMargins(6, 2, 6, 2);
        box->layout()->setSpacing(3);
    }

    // The hidden corner marker fixes the client size.
    btnWindowSize = named(new QPushButton(this), "btnWindowSize");
    // The corner marker ends at (513, 348), so the design size below is 521 × 356.
    btnWindowSize->setGeometry(504, 339, 9, 9);
    btnWindowSize->hide();
    // The design size, larger where the font in use needs it.
    const QSize design(
        btnWindowSize->x() + btnWindowSize->width() + 8, btnWindowSize->y() + btnWindowSize->height() + 8);
    // Each dimension grows only if the layout needs more: a layout minimum of 540 × 340 gives 540
    // × 356.
    setFixedSize(design.expandedTo(layout->minimumSize()));

    // Sets which link controls are enabled from the values just filled in, before any change
    // signal can fire.
    EnableLinkControls();
    // Connected after filling: only the operator's changes close the port.
    ConnectGuarded(cboCOMPort, &QComboBox::currentIndexChanged, this, [this] { cboCOMPortChange(); });
    ConnectGuarded(addrGroup, &QButtonGroup::idClicked, this, [this] { rgrpAddrClick(); });
    ConnectGuarded(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
}

SetupValues TfrmSetupUnits::Values() const
{
    SetupValues v;
    v.portIndex = cboCOMPort->currentIndex();
    v.UDPPort = EditPort->text();
    v.IPAddr = EditIP->text();
    v.baseAddrIndex = addrGroup->checkedId();
    v.Interval = EditRefreshMin->value();
    v.IntervalMax = EditRefreshMax->value();
    v.CycleRate = EditCycleRate->value();
    v.MySQLServer = EditIPAddr->text();
    v.MySQLDatabase = EditDatabase->text();
    v.MySQLUser = EditUsername->text();
    v.MySQLPass = EditPassword->text();
    v.nameFormatIndex = nameFormatGroup->checkedId();
    v.UseSingleNCAA = chkSingleNCAA->isChecked();
    v.teamIndex = teamGroup->checkedId();
    return v;
}

void TfrmSetupUnits::EnableLinkControls()
{
    const SetupValues v = Values();
    rgrpAddr->setEnabled(v.BaseAddrEnabled());
    EditPort->setEnabled(v.UdpFieldsEnabled());
    EditIP->setEnabled(v.UdpFieldsEnabled());
}

void TfrmSetupUnits::cboCOMPortChange()
{
    SetupValues v = Values();
    // Choosing a port may change the base address that goes with it; `Select` shows the result in
    // the radio group.
    v.ChoosePort(cboCOMPort->currentIndex());
    Select(addrGroup, v.baseAddrIndex);
    // Runs after the address is selected, because `Values()` reads the checked address again.
    EnableLinkControls();
    // Closing the port makes the next send open it with the new interface.
    link_.ClosePort();
}

void TfrmSetupUnits::rgrpAddrClick()
{
    link_.ClosePort();
}

void TfrmSetupUnits::btnCloseClick()
{
    // `close()` on the visible dialog goes through `reject()` into `done()`, so the Close button
    // is checked and saved like Escape and the close box.
    close();
}

void TfrmSetupUnits::done(int result)
{
    // Every way out saves: the button, Escape, the close box. A value that
    // cannot work (a UDP port or address typed only in part, port 0, a
    // minimum display time above the maximum) is not saved behind the
    // operator's back: the dialog says so and stays open until it is put
    // right.
    if (!closed_ && !ValuesAcceptable())
        return;
    // Saves before `QDialog::done` hides the dialog and ends `exec()`.
    FormClose();
    QDialog::done(result);
}

bool TfrmSetupUnits::ValuesAcceptable()
{
    // Only one problem comes back, and its `field` decides where the focus goes.
    const std::optional<SetupProblem> problem = CheckSetupValues(Values());
    if (!problem)
        return true;
    // Any field other than the UDP port or address, such as a minimum above the maximum, sends the
    // focus to the minimum display time.
    QWidget* field = EditRefreshMin;
    if (problem->field == SetupField::UDPPort)
        field = EditPort;
    else if (problem->field == SetupField::IPAddr)
        field = EditIP;
    QString text = problem->text;
    // The UDP fields are disabled unless the interface is UDP, so the focus goes to the interface
    // combo and the message says to choose UDP first.
    if (!field->isEnabled()) {
        text += QStringLiteral(" Choose the interface \"UDP\" to edit it.");
        field = cboCOMPort;
    }
    MessageBoxRequest request;
    request.parent = this;
    request.caption = QStringLiteral("Setup");
    request.text = text;
    request.icon = QMessageBox::Warning;
    MessageBox(request);
    field->setFocus();
    // Selecting the whole text means the operator's next keystrokes replace the bad value.
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else if (auto* spin = qobject_cast<QSpinBox*>(field))
        spin->selectAll();
    return false;
}

void TfrmSetupUnits::FormClose()
{
    // A second call, from a second `done()`, writes nothing more.
    if (closed_)
        return;
    closed_ = true;
    // `Values()` reads the controls here, when the dialog has been accepted as closing.
    SaveSetupValues(programKey_, Values(), opened_);
}

} // namespace orvane
