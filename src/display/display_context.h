#pragma once
// Everything the display layer composes into and sends through: the generator
// state, the chosen output, the display image, the device link, the lines of the last XML file
// and the Xpression account. The program's life (ProgramLife) owns one and
// hands it by reference to the pollers, the composition, the senders, NCAA,
// clear/sample and the results cycle; a test builds one of its own.
#include "display/device_link.h"
#include "display/display_image.h"
#include "display/generator_state.h"
#include "display/xpression_settings.h"
#include "platform/whole_file.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <memory>

namespace orvane {

class BoardOutput;

struct DisplayContext {
    DisplayContext() = default;
    DisplayContext(const DisplayContext&) = delete;
    DisplayContext& operator=(const DisplayContext&) = delete;

    GeneratorState generator;
    // The output of the type chosen in `generator`, made when it was chosen
    // (ChooseOutput in output_types.h); null while none is made.
    std::shared_ptr<BoardOutput> board;
    DisplayImageBytes image = BlankDisplayImage();
    DeviceLink link;
    // The lines of the last XML file built (without line ends).
    QList<QByteArray> xmlLines;
    XpressionSettings xpression;
    // The result of the last whole-image send, so that the log notes each
    // change of it rather than every tick of a dead port.
    std::int32_t lastWholeImageCode = DeviceSuccess;
    // How the output text and XML files are written.
    WholeFileOptions outputFiles;
    // The image holds sample content that no clear has taken away yet: Start
    // clears it before live scores go out, so no sample competitor stays on
    // a public board.
    bool sampleShown = false;

    // The output the senders use: the one made, or one that sends nothing
    // (defined beside that output, in board_output.cpp).
    BoardOutput& Board() const;
};

} // namespace orvane
