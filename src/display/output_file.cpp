/*
 * Writes the display image to the File output's text file and maps each way a write can fail to a
 * FileError. ImageFileContent frames the image bytes, WriteImageFile takes the path and the
 * STX/ETX choice from the generator state and passes the content to ReplaceOutputFile.
 * TextFileOutput's whole-image send is exactly that write, so a failure reaches the caller as an
 * exception, never as a returned text.
 */
#include "display/output_file.h"

#include "display/display_context.h"
#include "display/display_image.h"
#include "display/generator_state.h"
#include "display/whole_image.h"

#include "platform/errors.h"
#include "platform/whole_file.h"

#include <exception>

namespace orvane {

void ReplaceOutputFile(const QString& path, const QByteArray& content, const WholeFileOptions& options)
{
    // An empty name is refused before ReplaceFileWhole is ever called.
    if (path.isEmpty())
        throw FileError(QStringLiteral("No output file name has been chosen"), path);
    const std::optional<WholeFileFailure> failure = ReplaceFileWhole(path, content, options);
    if (!failure)
        return;
    // Only Open and Write get their own message; Commit breaks out to the throw after the switch,
    // as does any stage not listed.
    switch (failure->stage) {
    case WholeFileFailure::Open:
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, failure->reason), path);
    case WholeFileFailure::Write:
        throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, failure->reason), path);
    case WholeFileFailure::Commit:
        break;
    }
    throw FileError(QStringLiteral("Cannot replace file \"%1\". %2").arg(path, failure->reason), path);
}

bool AttemptRepeatedly(int attempts, const std::function<void()>& attempt)
{
    // With zero or fewer attempts the loop never runs and the result is false; exceptions not
    // derived from std::exception are not caught here.
    for (int i = 0; i < attempts; ++i) {
        try {
            attempt();
            return true;
        } catch (const std::exception&) {
            // Counts as a failed attempt; the next one starts at once.
        }
    }
    return false;
}

QByteArray ImageFileContent(DisplayContext& ctx, bool stxEtx)
{
    const QByteArray image = ImageBytes(ctx.image, 0, DisplayImageSize);
    // The parentheses make CR LF follow ETX when framed, and follow the bare image otherwise.
    return (stxEtx ? STX + image + ETX : image) + "\r\n";
}

std::int32_t WriteImageFile(DisplayContext& ctx)
{
    const GeneratorState& g = ctx.generator;
    ReplaceOutputFile(g.OutputFileName, ImageFileContent(ctx, g.chkSTXETX), ctx.outputFiles);
    return 0;
}

std::optional<QString> TextFileOutput::SendWholeImage()
{
    WriteImageFile(ctx_);
    return std::nullopt;
}

} // namespace orvane
