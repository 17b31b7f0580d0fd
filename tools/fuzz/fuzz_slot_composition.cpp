// Score-queue rows composed into their event slots (and now-up lines into
// now-up slots) under any generator state, with the Vireon and White Way
// frames built for them. The server hands every column over as text, so the
// input is text too, one line each:
//
//   line 1   dual|NameFormat|output|DBonus|JNBonus|NumEvents1|NumEvents2|
//            12 check marks (event 1 side 1, event 1 side 2, ...)|
//            event names of side 1 (comma-separated)|event names of side 2
//   S|side|Num|FName|LName|Level|Session|ShortName|EventID|Event|Score|
//            Judge1..Judge7|Adjust|Start|BScore|DBonus|EBonus   (a score row)
//   B|event|side                                                (blank)
//   N|event|side|number|name|team                               (now up)
//
// output: 0 none, 1 Vireon, 2 White Way, 3 text file. A number that does not
// read reads as 0, as the driver's conversion gives it.
#include "display/board_output.h"
#include "display/output_types.h"
#include "display/display_context.h"
#include "display/device_link.h"
#include "display/display_image.h"
#include "display/generator_state.h"
#include "display/slot_composition.h"
#include "fuzz_support.h"

#include <cstdlib>

namespace {

QByteArray Field(const QList<QByteArray>& f, int i)
{
    return i < f.size() ? f[i] : QByteArray();
}
int Int(const QList<QByteArray>& f, int i)
{
    return Field(f, i).toInt();
}
double Real(const QList<QByteArray>& f, int i)
{
    return Field(f, i).toDouble();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orvane;
    const QList<QByteArray> lines = orvane::fuzz::Bytes(data, size).split('\n');
    // No port is named: frames are built, then refused by the link.
    DisplayContext dc;
    GeneratorState& g = dc.generator;
    const QList<QByteArray> s = lines.first().split('|');
    g.chkDual = Int(s, 0) != 0;
    g.NameFormat = Int(s, 1);
    const OutputType outputs[] = {OutputType::None, OutputType::Vireon, OutputType::WhiteWay, OutputType::File};
    ChooseOutput(dc, outputs[static_cast<unsigned>(Int(s, 2)) % 4]);
    g.meetFlags.useDBonus = Int(s, 3) != 0;
    g.meetFlags.useJNBonus = Int(s, 4) != 0;
    g.EventDisp1.NumEvents = Int(s, 5);
    g.EventDisp2.NumEvents = Int(s, 6);
    const QByteArray checks = Field(s, 7);
    for (int i = 0; i < 12 && i < checks.size(); ++i)
        g.eventChecked[static_cast<std::size_t>(i / 2)][static_cast<std::size_t>(i % 2)] = checks[i] == '1';
    for (int k = 0; k < 2; ++k) {
        const QList<QByteArray> names = Field(s, 8 + k).split(',');
        EventGroupRecord& group = k == 0 ? g.EventDisp1 : g.EventDisp2;
        for (int i = 0; i < 6 && i < names.size(); ++i)
            group.Event[static_cast<std::size_t>(i)] = names[i];
    }

    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QList<QByteArray> f = lines[n].split('|');
        const QByteArray op = Field(f, 0);
        if (op == "S") {
            TDisplay_Data r;
            r.Num = Int(f, 2);
            r.FName = Field(f, 3);
            r.LName = Field(f, 4);
            r.Level = Field(f, 5);
            r.Session = Field(f, 6);
            r.ShortName = Field(f, 7);
            r.EventID = Int(f, 8);
            r.Event = Int(f, 9);
            int c = 10;
            for (double* v : {&r.Score, &r.Judge1, &r.Judge2, &r.Judge3, &r.Judge4, &r.Judge5, &r.Judge6, &r.Judge7,
                     &r.Adjust, &r.Start, &r.BScore, &r.DBonus, &r.EBonus})
                *v = Real(f, c++);
            SendEventScore(dc, r, Int(f, 1));
        } else if (op == "B") {
            BlankEventScore(dc, Int(f, 1), Int(f, 2));
        } else if (op == "N") {
            SendNowUpLine(dc, Int(f, 1), Int(f, 2), Field(f, 3), Field(f, 4), Field(f, 5));
        }
    }
    if (dc.image.size() != DisplayImageSize)
        std::abort();
    return 0;
}
