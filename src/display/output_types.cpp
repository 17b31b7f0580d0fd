/*
 * Keeps the one table that ties each selectable output type to its settings flag, radio button,
 * label, file kind and factory. Every lookup goes through FindOutputType's linear search, so a
 * type the table lacks, None among them, yields null, false or no output. ChooseOutput records the
 * choice and builds a new BoardOutput only when the type differs from the current one;
 * ResendDisplay pushes the whole display again, for device-link outputs only.
 */
#include "display/output_types.h"

#include "display/barco.h"
#include "display/board_output.h"
#include "display/display_context.h"
#include "display/display_image.h"
#include "display/output_file.h"
#include "display/vireon.h"
#include "display/white_way.h"
#include "display/xml_output.h"
#include "display/xpression_output.h"

namespace orvane {

namespace {

// Gives every row a factory of the same form that builds its concrete output on the shared
// context.
template<typename Output> std::unique_ptr<BoardOutput> Make(DisplayContext& ctx)
{
    return std::make_unique<Output>(ctx);
}

// The two file kinds that the File and XML rows point at; WritesFile reads a row's file pointer to
// tell whether the type writes a file.
const OutputFileKind TextFile {"txt", "Text Files|*.TXT", "a text file", "writes a text file"};
const OutputFileKind XmlFile {"xml", "XML Files|*.XML", "an XML file", "writes XML"};

// Row order differs from the enum's order (Barco before WhiteWay); lookups go by type, never by
// position. Designated initializers must follow the member order, and only the File row sets
// stxEtx.
const OutputDescriptor Table[] = {
    {.type = OutputType::Vireon,
        .flag = output_choice_keys::UseVireon,
        .buttonName = "rdoVireon",
        .label = "Vireon",
        .deviceLink = true,
        .make = Make<VireonOutput>},
    {.type = OutputType::Barco,
        .flag = output_choice_keys::UseBarco,
        .buttonName = "rdoBarco",
        .label = "Barco",
        .deviceLink = true,
        .make = Make<BarcoOutput>},
    {.type = OutputType::WhiteWay,
        .flag = output_choice_keys::UseWhiteWay,
        .buttonName = "rdoWhiteWay",
        .label = "White Way",
        .deviceLink = true,
        .make = Make<WhiteWayOutput>},
    {.type = OutputType::File,
        .flag = output_choice_keys::UseFile,
        .buttonName = "rdoFile",
        .label = "File Output",
        .file = &TextFile,
        .stxEtx = true,
        .make = Make<TextFileOutput>},
    {.type = OutputType::Xml,
        .flag = output_choice_keys::UseXML,
        .buttonName = "rdoXML",
        .label = "XML File",
        .file = &XmlFile,
        .make = Make<XmlFileOutput>},
    {.type = OutputType::Xpression,
        .flag = output_choice_keys::UseXpression,
        .buttonName = "rdoXpression",
        .label = "Xpression",
        .make = Make<XpressionOutput>},
};

} // namespace

std::span<const OutputDescriptor> OutputTypes()
{
    return Table;
}

const OutputDescriptor* FindOutputType(OutputType type)
{
    for (const OutputDescriptor& d : Table)
        if (d.type == type)
            return &d;
    return nullptr;
}

bool WritesFile(OutputType type)
{
    const OutputDescriptor* d = FindOutputType(type);
    return d && d->file;
}

bool SendsOverDeviceLink(OutputType type)
{
    const OutputDescriptor* d = FindOutputType(type);
    return d && d->deviceLink;
}

std::unique_ptr<BoardOutput> MakeBoardOutput(OutputType type, DisplayContext& ctx)
{
    const OutputDescriptor* d = FindOutputType(type);
    // None and any type without a row give a null output.
    return d ? d->make(ctx) : nullptr;
}

void ChooseOutput(DisplayContext& ctx, OutputType type)
{
    ctx.generator.output = type;
    // An output of the same type is kept with its state; choosing None replaces any current output
    // with null.
    if (!ctx.board || ctx.board->Type() != type)
        ctx.board = MakeBoardOutput(type, ctx);
}

void ResendDisplay(DisplayContext& ctx)
{
    BoardOutput& output = ctx.Board();
    // File, XML and Xpression return at once; only the three device-link types resend.
    if (!SendsOverDeviceLink(output.Type()))
        return;
    // Every slot sends its event score and now-up first, then the leader boards, lineups and
    // matrix, and the whole image last; the whole-image result is discarded.
    for (int slot = 1; slot <= layout::EventSlotCount; ++slot) {
        output.SendEventScore(slot, 1);
        output.SendNowUp(slot, 1);
    }
    output.SendLeaderBoards();
    output.SendNcaaLineups();
    output.SendNcaaMatrix();
    output.SendWholeImage();
}

} // namespace orvane
