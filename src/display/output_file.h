#pragma once
// The File output, the whole display image as a text file that other
// programs read, rewritten by the whole-image timer every 2 seconds while
// scoring runs (and once by Clear Events and Show Sample).
//
// Replacing an output file that other programs read while it is rewritten:
// the new content goes to a temporary file beside it, which is then renamed
// over the old one, so a reader sees the old file or the new one, never a
// half-written one.
#include "display/board_output.h"
#include "platform/whole_file.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace orvane {

// Replaces the file at `path` with `content`, whole or not at all. Throws
// FileError when the file cannot be written (no name, missing folder, no
// permission, a full disk); the old file then stays as it was.
void ReplaceOutputFile(const QString& path, const QByteArray& content, const WholeFileOptions& options);

// Runs `attempt` until it returns without throwing, at most `attempts` times
// back to back. True when one attempt succeeded; the errors are discarded.
bool AttemptRepeatedly(int attempts, const std::function<void()>& attempt);

// The content of the output text file: [STX] image [ETX] CR LF.
QByteArray ImageFileContent(DisplayContext& ctx, bool stxEtx);
// Replaces the output text file (STX/ETX by ctx.generator.chkSTXETX).
// Returns 0; throws FileError when the file cannot be written.
std::int32_t WriteImageFile(DisplayContext& ctx);

class TextFileOutput : public BoardOutput {
public:
    explicit TextFileOutput(DisplayContext& ctx)
        : ctx_(ctx)
    {
    }
    OutputType Type() const override { return OutputType::File; }
    bool UsesWholeImageTimer() const override { return true; }
    // Writes the file; a failure raises FileError.
    std::optional<QString> SendWholeImage() override;

private:
    DisplayContext& ctx_;
};

} // namespace orvane
