// cfgdoc: prints what a configuration run would send for one section of a settings file,
// each document on its own line exactly as the camera receives it (cut to the section's
// buffer, texts in the system code page). With --list, the sections with their codes,
// document roots and apply flags.
//
//   cfgdoc CONFIG.DAT SECTION    SECTION: a document root (LANConfig) or a code (325)
//   cfgdoc CONFIG.DAT --list
//
// Exit status: 0 printed, 1 the file does not load, 2 usage (or an unknown section).
#include "config/CompactXml.h"
#include "config/ConfigSections.h"
#include "platform/NetGuard.h"
#include "settings/SettingsFile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void PrintUsage()
{
    std::fprintf(stderr, "usage: cfgdoc CONFIG.DAT SECTION   (a document root such as LANConfig, or a code such as 325)\n"
                         "       cfgdoc CONFIG.DAT --list\n");
}

const char* LoadError(int result)
{
    switch (result) {
    case vx::settings::kSettingsCannotOpen:
        return "cannot be opened for reading and updating";
    case vx::settings::kSettingsSizeMismatch:
        return "its size field does not match its length";
    case vx::settings::kSettingsBadMagic:
        return "not a settings file (wrong magic)";
    case vx::settings::kSettingsBadVersion:
        return "unknown settings file version";
    default:
        return "does not load";
    }
}

void PrintList(const vx::settings::ConfigSettings& block)
{
    for (const vx::config::ConfigSection& section : vx::config::ConfigSections()) {
        if (section.applyFlag)
            std::printf("%d %s apply=%d\n", section.code, section.root, *section.applyFlag(block));
        else
            std::printf("%d %s apply=-\n", section.code, section.root);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!vx::platform::NetGuardSettingAccepted("cfgdoc"))
        return 2;
    if (argc != 3) {
        PrintUsage();
        return 2;
    }
    const bool list = std::strcmp(argv[2], "--list") == 0;
    const vx::config::ConfigSection* section = list ? nullptr : vx::config::FindSection(argv[2]);
    if (!list && !section) {
        std::fprintf(stderr, "cfgdoc: no section %s\n", argv[2]);
        PrintUsage();
        return 2;
    }
    vx::settings::SettingsFile file = vx::settings::SettingsFile::AtPath(argv[1]);
    const int loaded = file.LoadSettings();
    if (loaded != vx::settings::kSettingsLoaded) {
        std::fprintf(stderr, "cfgdoc: %s: %s\n", argv[1], LoadError(loaded));
        return 1;
    }
    if (list) {
        PrintList(file.settings());
        return 0;
    }
    for (const vx::config::SectionDocument& document : vx::config::BuildSection(file.settings(), *section)) {
        const std::string sent = vx::config::CutToBuffer(document.text, section->bufferSize);
        std::fwrite(sent.data(), 1, sent.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
