#pragma once
// The XML file output: the whole display image as named elements and
// attributes, rebuilt and saved on every call. Attribute values are the
// image's fields, trimmed and escaped; the bytes are the image's single-byte
// characters, declared ISO-8859-1 (the Windows-1252 characters that
// ISO-8859-1 lacks are written as character references). Each line ends with
// CR LF.
#include "display/board_output.h"

#include <QByteArray>
#include <QList>
#include <cstdint>

namespace orvane {

struct DisplayContext;

// Line builders, each appending one line to the context's xmlLines:
//   indent spaces, "<" name [" " attributes] ">"      (start)
//   indent spaces, "<" name [" " attributes] "/>"     (empty)
//   indent spaces, "</" name ">"                      (end)
void XmlStartElement(DisplayContext& ctx, const QByteArray& name, const QByteArray& attributes, int indent);
void XmlEmptyElement(DisplayContext& ctx, const QByteArray& name, const QByteArray& attributes, int indent);
void XmlEndElement(DisplayContext& ctx, const QByteArray& name, int indent);
// Appends name="value" and one space to `attributes`, with the value escaped
// (XmlEscapeAttribute).
void XmlAddAttribute(QByteArray& attributes, const QByteArray& name, const QByteArray& value);

// A value made safe inside a double-quoted attribute: & < > " become entity
// references, tab, LF and CR character references (so that a reader keeps
// them), and the other control characters, which XML cannot carry, spaces.
// The bytes 0x80..0x9F, Windows-1252 characters that ISO-8859-1 holds as
// controls, become references of their code points ("\x80" is "&#8364;",
// the euro sign); the five of them Windows-1252 leaves undefined, spaces.
QByteArray XmlEscapeAttribute(const QByteArray& value);

// Fills the context's xmlLines with the 119 lines of the file for the image as it is now.
void BuildXmlLines(DisplayContext& ctx);

inline constexpr int XmlSaveAttempts = 5;
// Builds the lines and saves them to the output file name, trying up to five
// times at once. 0 when saved, 2 when every attempt failed.
std::int32_t WriteXmlFile(DisplayContext& ctx);

// The XML output: the whole-image timer (and Clear Events and Show Sample)
// rebuild and save the file; its outcome is the caption of the status label.
class XmlFileOutput : public BoardOutput {
public:
    explicit XmlFileOutput(DisplayContext& ctx)
        : ctx_(ctx)
    {
    }
    OutputType Type() const override { return OutputType::Xml; }
    bool UsesWholeImageTimer() const override { return true; }
    // "Success" when saved, "FAILED" when every attempt failed.
    std::optional<QString> SendWholeImage() override;

private:
    DisplayContext& ctx_;
};

} // namespace orvane
