#pragma once
// The outputs that take the whole display image at once, pushed by the main
// window's 2-second whole-image timer (and once by clear and sample display):
// Barco frames over the device link, the output text file and the XML file.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace orvane {

struct DisplayContext;

inline constexpr char STX = '\x02';
inline constexpr char ETX = '\x03';

// STX, the 5,699 image bytes, ETX.
QByteArray BarcoFrame(DisplayContext& ctx);
// Sends one Barco frame (debug copy first when on) as a whole image: over a
// serial port it replaces an image still waiting for the line. The
// device-link code.
std::int32_t BarcoSendImage(DisplayContext& ctx);

// The content of the output text file: [STX] image [ETX] CR LF.
QByteArray ImageFileContent(DisplayContext& ctx, bool stxEtx);
// Replaces the output text file (STX/ETX by ctx.generator.chkSTXETX). Returns
// 0; throws FileError when the file cannot be written.
std::int32_t WriteImageFile(DisplayContext& ctx);

// Captions of the XML outcome label.
inline constexpr const char* XmlStatusSuccess = "Success";
inline constexpr const char* XmlStatusFailed = "FAILED";

// One tick of the whole-image timer: the Barco frame, the text file or the
// XML file, by the output type. Returns the new caption of the status label
// when the XML file was written, nothing otherwise. The Barco code is
// ignored; a text-file error propagates as FileError.
std::optional<QString> Timer2Timer(DisplayContext& ctx);

} // namespace orvane
