#pragma once
// Starting the program afresh: the running executable is started again, with
// no arguments, and this instance is asked to end (its event loops return).
// Nothing is saved on this path.
namespace orvane {

// Returns false when the new instance could not be started; the termination
// is requested either way.
bool RestartApplication();

} // namespace orvane
