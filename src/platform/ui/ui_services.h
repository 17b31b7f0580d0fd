#pragma once
// The dialog services of the running program: the hooks through which tests
// answer message boxes and task dialogs instead of a person, the state of the
// failure notices (the box shown now, the failures already boxed, the status
// sink) and the application title. The application object owns them
// (OrvaneApplication; the test programs' application has its own), so they
// live and die with it and nothing of them is process-wide.
#include "platform/ui/dialog_hooks.h"

#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <utility>

namespace orvane {

class UiServices {
public:
    UiServices() = default;
    // A notice box without an owner window that is still open goes with the
    // application.
    ~UiServices() { delete currentNotice.data(); }
    UiServices(const UiServices&) = delete;
    UiServices& operator=(const UiServices&) = delete;

    MessageBoxHook messageBoxHook;
    TaskDialogHook taskDialogHook;
    ErrorStatusSink errorStatusSink;
    QPointer<QMessageBox> currentNotice;
    // Caption and text of every box opened since the last reset, with the
    // part that failed.
    QHash<QString, QString> shownNotices;
    QString currentNoticePart;
    // The failures going on: part, and what the status line says of it.
    QList<std::pair<QString, QString>> ongoing;
    QString applicationTitle;
};

// What owns the UI services: the program's application object.
class UiServicesOwner {
public:
    virtual UiServices& Ui() noexcept = 0;

protected:
    ~UiServicesOwner() = default;
};

// The running application's services; the application object must own some.
UiServices& AppUi();

} // namespace orvane
