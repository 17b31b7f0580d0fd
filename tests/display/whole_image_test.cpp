/*
 * Checks the outputs that carry the whole display image at once: the Barco frame with its debug
 * copy, the text file written by WriteImageFile, and the XML file that Timer2Timer writes. The
 * fixture gives each test a temporary folder for both the debug copy and the output file. Tests
 * cover frame and file sizes, replacing rather than appending, that a reader of the old file keeps
 * its content, FileError on bad paths, and which output a timer tick serves for each chosen output
 * type.
 */
#include "composition_fixture.h"
#include "display/barco.h"
#include "display/output_file.h"
#include "display/whole_image.h"
#include "platform/errors.h"
#include "support/temp_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;
using namespace orvane::layout;

namespace {

class WholeImageTest : public CompositionTest {
protected:
    void SetUp() override
    {
        CompositionTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        dc.link.SetDebugFileFolder(dir.path());
        dc.generator.OutputFileName = dir.filePath("scoreboard.txt");
    }
    QByteArray outputFile() const { return readFileBytes(dc.generator.OutputFileName); }

    QTemporaryDir dir;
};

TEST_F(WholeImageTest, BarcoFrameOfTheBlankImage)
{
    // The blank image is all spaces, framed by 0x02 and 0x03.
    EXPECT_EQ(BarcoFrame(dc), '\x02' + QByteArray(DisplayImageSize, ' ') + '\x03');
}

TEST_F(WholeImageTest, BarcoSendLogsTheFrameAsOneLineAndReturnsTheLinkCode)
{
    dc.link.SetDebugIOEnabledSource([&] { return true; });
    put({EventSlot(1), 5}, "VAULT");
    // 7 is the link's code when no port is set, and the frame is logged anyway.
    EXPECT_EQ(BarcoSendImage(dc), 7);
    const QByteArray frame = BarcoFrame(dc);
    // 5701 is the image size 5699 plus the two framing bytes.
    EXPECT_EQ(frame.size(), 5701);
    EXPECT_EQ(frame.mid(1, 5), "VAULT");
    EXPECT_EQ(readFileBytes(dc.link.DebugFilePath()), frame + "\r\n");
}

TEST_F(WholeImageTest, TextFileIsReplacedWithTheImageAsOneLine)
{
    const struct {
        bool stxEtx;
        int size;
    } cases[] = {{false, 5701}, {true, 5703}, {false, 5701}};
    int round = 0;
    for (const auto& c : cases) {
        dc.generator.chkSTXETX = c.stxEtx;
        // Each round changes the text of now-up slot 6, so every write differs from the one
        // before.
        put({NowUpSlot(6), 6}, "ROUND" + std::to_string(++round));
        EXPECT_EQ(WriteImageFile(dc), 0);
        const QByteArray content = outputFile();
        ASSERT_EQ(content.size(), c.size) << "never appended";
        const QByteArray image = ImageBytes(dc.image, 0, DisplayImageSize);
        EXPECT_EQ(content, c.stxEtx ? '\x02' + image + '\x03' + "\r\n" : image + "\r\n");
    }
}

TEST_F(WholeImageTest, AReaderOfTheOldFileNeverSeesItRewritten)
{
    put({0, 3}, "OLD");
    WriteImageFile(dc);
    QFile reader(dc.generator.OutputFileName);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    put({0, 3}, "NEW");
    WriteImageFile(dc);
    const QByteArray seen = reader.readAll();
    EXPECT_EQ(seen.size(), 5701);
    EXPECT_EQ(seen.left(3), "OLD") << "the old file stays whole for its reader";
    EXPECT_EQ(outputFile().left(3), "NEW");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {"scoreboard.txt"}) << "no temporary file left";
}

TEST_F(WholeImageTest, TextFileFailuresRaiseFileError)
{
    // An empty name and a path under a missing folder both fail.
    for (const QString& name : {QString(), dir.filePath("missing/folder/out.txt")}) {
        dc.generator.OutputFileName = name;
        EXPECT_THROW(WriteImageFile(dc), FileError) << name.toStdString();
    }
}

TEST_F(WholeImageTest, TimerTickServesTheChosenOutputOnly)
{
    dc.link.SetDebugIOEnabledSource([&] { return true; });
    const struct {
        OutputType output;
        bool textFile;
        bool xmlFile;
        bool barcoLogged;
        std::optional<QString> status;
    } cases[] = {
        {OutputType::Barco, false, false, true, std::nullopt},
        {OutputType::File, true, false, false, std::nullopt},
        {OutputType::Xml, false, true, false, QString("Success")},
        {OutputType::Vireon, false, false, false, std::nullopt},
        {OutputType::WhiteWay, false, false, false, std::nullopt},
        {OutputType::Xpression, false, false, false, std::nullopt},
        {OutputType::None, false, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        // Both files are removed so that each case sees only what its own tick wrote.
        QFile::remove(dc.generator.OutputFileName);
        QFile::remove(dc.link.DebugFilePath());
        ChooseOutput(dc, c.output);
        // Only the XML output returns a status text. The others return nothing.
        EXPECT_EQ(Timer2Timer(dc), c.status) << static_cast<int>(c.output);
        const QByteArray file = outputFile();
        // A text file is recognised by its size: 5699 image bytes plus CR LF.
        EXPECT_EQ(file.size() == 5701, c.textFile) << static_cast<int>(c.output);
        EXPECT_EQ(file.startsWith("<?xml"), c.xmlFile) << static_cast<int>(c.output);
        EXPECT_EQ(readFileBytes(dc.link.DebugFilePath()) == BarcoFrame(dc) + "\r\n", c.barcoLogged) << static_cast<int>(c.output);
    }
}

TEST_F(WholeImageTest, XmlStatusIsFailedOnAnUnwritablePathAndSuccessOnTheNextGoodOne)
{
    ChooseOutput(dc, OutputType::Xml);
    dc.generator.OutputFileName = dir.filePath("missing/out.xml");
    // An unwritable path gives the status "FAILED" and raises no message box. The next tick with a
    // good path succeeds and writes the declaration line with CR LF.
    EXPECT_EQ(Timer2Timer(dc), QString("FAILED"));
    EXPECT_TRUE(messages.isEmpty()) << "no message box";
    dc.generator.OutputFileName = dir.filePath("out.xml");
    EXPECT_EQ(Timer2Timer(dc), QString("Success"));
    EXPECT_TRUE(outputFile().startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"));
}

} // namespace
