#include "app/ov_about.h"

#include "display/setup_values.h"
#include "images/program_images.h"
#include "platform/ui/screen_centre.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orvane {

// CustomizeWindowHint turns off Qt's default title-bar buttons, so only the listed ones appear: a
// title, a system menu and a close button, with no minimise or maximise.
TfrmAbout::TfrmAbout(const QString& productVersion, const QString& legalCopyright, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Orvane"));

    auto* header = new QHBoxLayout;
    auto* headerImage = new QLabel(this);
    headerImage->setObjectName(QStringLiteral("imgHeader"));
    headerImage->setPixmap(ProgramIcon().pixmap(24, 24));
    header->addWidget(headerImage);
    auto* title = new QLabel(QStringLiteral("About Orvane"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(16);
    title->setFont(titleFont);
    header->addWidget(title, 1);

    auto* product = new QLabel(this);
    product->setObjectName(QStringLiteral("imgProduct"));
    product->setPixmap(ProgramIcon().pixmap(64, 64));
    auto* name = new QLabel(QStringLiteral("<b>Orvane<br>Vidmura Display Generator</b>"), this);
    name->setObjectName(QStringLiteral("lblProduct"));
    name->setTextFormat(Qt::RichText);
    lblVersion = new QLabel(AboutVersion(productVersion), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setTextFormat(Qt::PlainText);
    lblCopyright = new QLabel(AboutCopyright(legalCopyright), this);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblCopyright->setTextFormat(Qt::PlainText);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(lblVersion);
    text->addWidget(lblCopyright);
    text->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(product, 0, Qt::AlignTop);
    body->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(body, 1);
    layout->addWidget(btnOK, 0, Qt::AlignRight);

    // The hidden 9×9 button at (384, 174) sets the dialog's size: 384+9+8 = 401 wide and 174+9+8 =
    // 191 high. The layout's own size hint does not decide it.
    btnWindowSize = new QPushButton(this);
    btnWindowSize->setObjectName(QStringLiteral("btnWindowSize"));
    btnWindowSize->setGeometry(384, 174, 9, 9);
    btnWindowSize->hide();
    setFixedSize(btnWindowSize->x() + btnWindowSize->width() + 8, btnWindowSize->y() + btnWindowSize->height() + 8);
    // The dialog is centred only after its size is fixed, so the centring uses the final size.
    CentreOnScreen(this);
}

} // namespace orvane
