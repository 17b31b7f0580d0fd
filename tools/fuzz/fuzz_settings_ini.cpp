// The settings files: the INI reader and what reads it at start-up (the
// registered server list, the chosen server, integer and Boolean values).
#include "database/server_list.h"
#include "fuzz_support.h"
#include "platform/errors.h"
#include "platform/registry_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = orvane::fuzz::InputFile(QStringLiteral("Tallyra.conf"), data, size);
    try {
        const orvane::RegistryIniFile ini = orvane::RegistryIniFile::FromFile(path);
        (void)orvane::LoadServers(ini);
        (void)orvane::ReadServerEntries(ini);
        (void)orvane::ReadChosenServer(ini);
        for (const QString& section : {QString(), QStringLiteral("Options"), QStringLiteral("Servers"),
                 QStringLiteral("Servers\\Server1"), QStringLiteral("Custom")}) {
            const QStringList names = ini.ReadSection(section);
            (void)ini.SectionExists(section);
            for (const QString& name : names) {
                (void)ini.ReadString(section, name);
                (void)ini.ReadInteger(section, name, 7);
                (void)ini.ReadBool(section, name, true);
            }
        }
    } catch (const orvane::AppError&) {
        // an unreadable file is reported, never a crash
    }
    return 0;
}
