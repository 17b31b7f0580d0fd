#pragma once
// "About Orvane": the product version and copyright of the program.
#include <QDialog>

class QLabel;
class QPushButton;

namespace orvane {

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // `productVersion` and `legalCopyright` come from the version resource.
    TfrmAbout(const QString& productVersion, const QString& legalCopyright, QWidget* parent = nullptr);

private:
    QLabel* lblVersion = nullptr;
    QLabel* lblCopyright = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnWindowSize = nullptr;
};

} // namespace orvane
