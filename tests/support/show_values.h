#pragma once
// The link, timing, name and NCAA values of the generator settings as one
// row, so that a test compares them at once and a failure prints them all;
// and the row the program starts with when the settings file holds none.
#include "display/generator_settings.h"
#include "display/setup_values.h"

#include <QString>
#include <cstdint>
#include <ostream>

namespace orvane::test {

struct ShowValues {
    QString ComPort;
    std::int32_t BaseAddr = 0;
    QString UDPPort;
    QString IPAddr;
    std::int32_t Interval = 0;
    std::int32_t IntervalMax = 0;
    std::int32_t CycleRate = 0;
    std::int32_t NameFormat = 0;
    bool UseSingleNCAA = false;
    std::int32_t NCAATeam = 0;

    static ShowValues Of(const GeneratorSettings& s)
    {
        return {s.ComPort, s.BaseAddr, s.UDPPort, s.IPAddr, s.Interval, s.IntervalMax, s.CycleRate, s.NameFormat,
            s.UseSingleNCAA, s.NCAATeam};
    }
    // What the setup dialog's controls show, read through its lists (-1
    // where nothing is selected).
    static ShowValues Of(const SetupValues& v)
    {
        const std::int32_t baseAddr = v.baseAddrIndex >= 0 && v.baseAddrIndex < int(setup::BaseAddrChoices.size())
            ? setup::BaseAddrChoices[std::size_t(v.baseAddrIndex)].address
            : -1;
        return {v.PortText(), baseAddr, v.UDPPort, v.IPAddr, v.Interval, v.IntervalMax, v.CycleRate,
            v.nameFormatIndex, v.UseSingleNCAA, v.teamIndex};
    }

    friend bool operator==(const ShowValues&, const ShowValues&) = default;
    friend void PrintTo(const ShowValues& v, std::ostream* os)
    {
        *os << "ComPort=" << v.ComPort.toStdString() << " BaseAddr=" << v.BaseAddr
            << " UDPPort=" << v.UDPPort.toStdString() << " IPAddr=" << v.IPAddr.toStdString()
            << " Interval=" << v.Interval << " IntervalMax=" << v.IntervalMax << " CycleRate=" << v.CycleRate
            << " NameFormat=" << v.NameFormat << " UseSingleNCAA=" << v.UseSingleNCAA << " NCAATeam=" << v.NCAATeam;
    }
};

// Without any value in the settings file.
inline const ShowValues DefaultShowValues {QStringLiteral("COM2"), 760, QStringLiteral("12345"),
    QStringLiteral("255.255.255.255"), 60, 180, 20, 0, true, 0};

} // namespace orvane::test
