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
        const orvane::IniFile raw = orvane::IniFile::FromFile(path);
        for (const QString& section : {QString(), QStringLiteral("Options"), QStringLiteral("Servers"),
                 QStringLiteral("Servers\\Server1"), QStringLiteral("Custom")}) {
            const QStringList names = raw.ReadSection(section);
            (void)raw.SectionExists(section);
            for (const QString& name : names) {
                (void)raw.ReadString(section, name);
                (void)raw.ReadInteger(section, name, 7);
                (void)raw.ReadBool(section, name, true);
            }
        }
    } catch (const orvane::AppError&) {
        // an unreadable file is reported, never a crash
    }
    return 0;
}
