// vexmund-cli: the station runner. Every batch command without a window, on the engine the
// window drives, with a production record. Usage: vexmund-cli --help.

#include "cli/CliHelp.h"
#include "cli/CliOptions.h"
#include "cli/PrintableText.h"
#include "cli/StationRunner.h"
#include "platform/NetGuard.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (!vx::platform::NetGuardSettingAccepted("vexmund-cli"))
        return 2;
    vx::cli::CliOptions options;
    std::string error;
    if (!vx::cli::ParseCliOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vexmund-cli: %s\n%s", vx::cli::PrintableText(error).c_str(), vx::cli::CliUsage().c_str());
        return 2;
    }
    if (options.help) {
        const vx::cli::CommandSpec* command = vx::cli::FindCommand(options.helpCommand);
        std::fputs((command ? vx::cli::CommandHelp(*command) : vx::cli::CliHelp()).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", vx::cli::CliVersion().c_str());
        return 0;
    }
    // The QR image's caption and the label page need fonts; nothing is shown on a screen.
    if (options.command == "qr" || options.command == "label") {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return vx::cli::RunStation(options, stdout, stderr);
    }
    QCoreApplication app(argc, argv);
    return vx::cli::RunStation(options, stdout, stderr);
}
