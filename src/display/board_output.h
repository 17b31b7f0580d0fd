#pragma once
// One output per board type behind one interface: everything the program may
// hand a scoreboard, a file or the broadcast graphics system, as calls on the
// output the operator chose. Each board type implements what it carries and
// leaves the rest to the defaults, which send nothing and return 0:
//
//   Vireon       slots, leader boards and NCAA areas as packets   vireon.h
//   White Way    slots, leader boards and NCAA areas as records   white_way.h
//   Barco        the whole image as one frame                     barco.h
//   File         the whole image as a text file                   output_file.h
//   XML          the whole image as an XML file                   xml_output.h
//   Xpression    event slots and leader boards as MySQL rows      xpression_output.h
//
// The output is made once, by MakeBoardOutput from its type's row in the
// table of output_types.h, when the output type is chosen (ChooseOutput
// there), and
// kept in the display context it sends from, whose generator state holds
// the choice. The senders return device-link result codes
// (0 is success); what a code means to the operator is up to the caller.
#include "display/output_type.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace orvane {

struct DisplayContext;

class BoardOutput {
public:
    virtual ~BoardOutput() = default;
    BoardOutput() = default;
    BoardOutput(const BoardOutput&) = delete;
    BoardOutput& operator=(const BoardOutput&) = delete;

    virtual OutputType Type() const = 0;

    // Opens the output's own connection when it has one that is not open
    // (Start of scoring, and around Clear and Show Sample). True when this
    // call opened it.
    virtual bool Open() { return false; }
    // Closes the connection Open opened.
    virtual void Close() { }

    // Event slot `slot` (1..6), whose event belongs to generator side `side`,
    // as the image holds it now.
    virtual std::int32_t SendEventScore(int slot, int side);
    // Now-up slot `slot` (1..6) of side `side`.
    virtual std::int32_t SendNowUp(int slot, int side);

    // Leader board `board` (1..3) as the image holds it now: a step of the
    // results cycle.
    virtual std::int32_t SendLeaderBoard(int board);
    // All three leader boards (Clear Events and Show Sample). By default each
    // board in turn.
    virtual void SendLeaderBoards();
    // Leader board `board` just blanked by the results window's Clear. By
    // default sent like any other leader board.
    virtual std::int32_t SendClearedLeaderBoard(int board);

    // The six NCAA team blocks with their event-score rows.
    virtual std::int32_t SendNcaaLineups();
    // The NCAA matrix.
    virtual std::int32_t SendNcaaMatrix();

    // Whether the whole image goes out on the 2-second whole-image timer
    // while scoring runs.
    virtual bool UsesWholeImageTimer() const { return false; }
    // The whole image at once (Clear Events and Show Sample). Returns the new
    // caption of the XML status label when the XML file was written, nothing
    // otherwise.
    virtual std::optional<QString> SendWholeImage();
    // One tick of the whole-image timer; by default the same as
    // SendWholeImage.
    virtual std::optional<QString> WholeImageTick();
};

// What a board that takes each changed area on its own is sent through:
// its senders for an event slot, a now-up slot, a leader board, the NCAA
// lineups and the NCAA matrix, each building the board's own frames from the
// image as it is and returning the device-link result code.
struct AreaSenders {
    std::int32_t (*eventScore)(DisplayContext& ctx, int slot);
    std::int32_t (*nowUp)(DisplayContext& ctx, int slot);
    std::int32_t (*leaderBoard)(DisplayContext& ctx, int board);
    std::int32_t (*ncaaLineups)(DisplayContext& ctx);
    std::int32_t (*ncaaMatrix)(DisplayContext& ctx);
};

// The output of such a board: each changed area goes out at once through
// the board's senders. These boards address a slot by its number alone, so
// the side of an event slot or a now-up slot is not passed on.
class AreaOutput : public BoardOutput {
public:
    AreaOutput(DisplayContext& ctx, OutputType type, const AreaSenders& senders)
        : ctx_(ctx)
        , type_(type)
        , senders_(senders)
    {
    }
    OutputType Type() const override { return type_; }
    std::int32_t SendEventScore(int slot, int side) override;
    std::int32_t SendNowUp(int slot, int side) override;
    std::int32_t SendLeaderBoard(int board) override;
    std::int32_t SendNcaaLineups() override;
    std::int32_t SendNcaaMatrix() override;

private:
    DisplayContext& ctx_;
    const OutputType type_;
    const AreaSenders senders_;
};

// The output that sends nothing, for no output chosen.
BoardOutput& NoBoardOutput();

} // namespace orvane
