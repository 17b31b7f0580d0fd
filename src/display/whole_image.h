#pragma once
// The whole-image timer: every 2 seconds while scoring runs the main window
// hands the whole display image to the chosen output (Barco frames over the
// device link, the output text file, the XML file; the outputs that send
// slot by slot take no part).
#include <QString>
#include <optional>

namespace orvane {

struct DisplayContext;

inline constexpr char STX = '\x02';
inline constexpr char ETX = '\x03';

// Captions of the XML outcome label.
inline constexpr const char* XmlStatusSuccess = "Success";
inline constexpr const char* XmlStatusFailed = "FAILED";

// One tick of the whole-image timer on the output chosen now (its
// WholeImageTick). Returns the new caption of the status label when the XML
// file was written, nothing otherwise. The Barco code is ignored; a
// text-file error propagates as FileError.
std::optional<QString> Timer2Timer(DisplayContext& ctx);

} // namespace orvane
