/*
 * Both functions rethrow the stored exception and catch it from the most specific type down to a
 * catch-all, so neither lets anything escape, even an exception of a type the program never
 * defines.
 */
#include "platform/errors.h"

namespace orvane {

bool IsConnectionLost(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const DatabaseError& error) {
        return error.code() == DatabaseError::ConnectionLost;
    } catch (...) {
        return false;
    }
}

QString ExceptionMessage(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const AppError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

} // namespace orvane
