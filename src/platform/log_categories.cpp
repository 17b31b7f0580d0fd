/*
 * Defines the six logging categories the header declares, each named under the "orvane." prefix.
 */
#include "platform/log_categories.h"

namespace orvane {

Q_LOGGING_CATEGORY(lcLink, "orvane.link")
Q_LOGGING_CATEGORY(lcQueue, "orvane.queue")
Q_LOGGING_CATEGORY(lcOutput, "orvane.output")
Q_LOGGING_CATEGORY(lcResults, "orvane.results")
Q_LOGGING_CATEGORY(lcSettings, "orvane.settings")
Q_LOGGING_CATEGORY(lcNowUpFeeds, "orvane.nowup")

} // namespace orvane
