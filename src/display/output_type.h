#pragma once
// The output types the operator chooses among (what each one is and does:
// output_types.h).

namespace orvane {

// The output types of the main window's six exclusive radio buttons. None
// stands for no button checked.
enum class OutputType {
    None,
    Vireon,
    WhiteWay,
    Barco,
    File,
    Xml,
    Xpression, // MySQL
};

} // namespace orvane
