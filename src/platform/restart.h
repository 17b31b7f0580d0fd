#pragma once
// Starting the program afresh: the running executable is started again, with
// the arguments given, and this instance is asked to end (its event loops
// return). Nothing is saved on this path.
#include <QStringList>

namespace orvane {

// Returns false when the new instance could not be started; the termination
// is requested either way.
bool RestartApplication(const QStringList& arguments = {});

} // namespace orvane
