#pragma once
// Controls carry their names as objectName (tests and the settings find
// them by it): a control is made and named in one expression.
#include <QString>

namespace orvane {

template<typename W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace orvane
