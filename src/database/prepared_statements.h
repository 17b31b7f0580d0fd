#pragma once
// The names the results code still keeps its prepared statements by. New
// code uses Statement and StatementCache.
#include "database/statement.h"

namespace orvane {

using PreparedStatement = Statement;
using PreparedStatements = StatementCache;

} // namespace orvane
