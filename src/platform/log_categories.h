#pragma once
// The program's log categories, one per area, so that a support person can
// turn an area's lines on or off with QT_LOGGING_RULES (for example
// "orvane.output.debug=true"):
//
//  - orvane.link     the device link: serial port and UDP client;
//  - orvane.queue    reading the score queue from the meet server, and the
//                    restart after the connection to it was lost;
//  - orvane.output   the display outputs (board, file, XML, Xpression);
//  - orvane.results  the results display;
//  - orvane.settings the settings file;
//  - orvane.nowup    the UDP now-up feeds.
//
// No line carries a password or any other secret.
#include <QLoggingCategory>

namespace orvane {

Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcQueue)
Q_DECLARE_LOGGING_CATEGORY(lcOutput)
Q_DECLARE_LOGGING_CATEGORY(lcResults)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcNowUpFeeds)

} // namespace orvane
