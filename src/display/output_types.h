#pragma once
// The output types the operator chooses among, each described once: its
// settings flag, its radio button, the file it writes (if any), whether the
// STX/ETX framing applies, and how its output is made. The settings, the
// factory (declared below; it sits above every output), the Start checks and
// the main window all read this table, so a new board type is its output's
// own file and one row in output_types.cpp (with its enumerator in
// output_type.h and its flag in output_choice_keys.h).
#include "display/output_type.h"
#include "display/output_choice_keys.h"

#include <memory>
#include <span>

namespace orvane {

class BoardOutput;
struct DisplayContext;

// The file an output writes, and what the texts around it call it.
struct OutputFileKind {
    // Without a dot: appended by the save dialog to a name typed without
    // one; a file name ending in another file output's extension is refused
    // at Start (both keep their name in one setting).
    const char* extension;
    const char* filter; // the save dialog's filter, "description|pattern"
    const char* called; // such a file, in the refusal: "a text file"
    const char* writes; // what the output writes, in the refusal: "writes a text file"
};

struct OutputDescriptor {
    OutputType type;
    // Its flag in the section "Options"; the flag that is set by default
    // marks the button checked when the window is built.
    const options::BoolKey& flag;
    const char* buttonName; // the radio button's object name
    const char* label; // the radio button's text
    const OutputFileKind* file = nullptr; // null: it writes no file
    bool stxEtx = false; // the "Include STX/ETX characters?" box applies
    // It sends over the device link (serial line or UDP), so a board that
    // was away is sent the whole display again when it is back.
    bool deviceLink = false;
    // Its output, sending from (and holding) `ctx`.
    std::unique_ptr<BoardOutput> (*make)(DisplayContext& ctx) = nullptr;
};

// Every output type, in the order the flags are read and written and the
// window shows its buttons (three to a column).
std::span<const OutputDescriptor> OutputTypes();

// The row of `type`; null for OutputType::None.
const OutputDescriptor* FindOutputType(OutputType type);

// Whether `type` writes a file (text file and XML file).
bool WritesFile(OutputType type);

// Whether `type` sends over the device link.
bool SendsOverDeviceLink(OutputType type);

// ---- Making and choosing the output ------------------------------------------

// The output of board type `type`, sending from (and holding) `ctx`; nullptr
// for OutputType::None.
std::unique_ptr<BoardOutput> MakeBoardOutput(OutputType type, DisplayContext& ctx);

// Makes `type` the chosen output of `ctx`: when it differs from the output
// held now the output is made afresh, otherwise the one held stays (with what
// it remembers).
void ChooseOutput(DisplayContext& ctx, OutputType type);

// Sends every area of the image as it is now through the chosen output, when
// that output goes over the device link (a board that was away missed what
// was sent meanwhile); nothing for the file and graphics outputs.
void ResendDisplay(DisplayContext& ctx);

} // namespace orvane
