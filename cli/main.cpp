// vexmund-cli: the station runner. Every batch command without a window, on the engine the
// window drives, with a production record. Usage: vexmund-cli --help.

#include "cli/CliOptions.h"
#include "cli/PrintableText.h"
#include "cli/StationRunner.h"
#include "platform/NetGuard.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (!vx::platform::NetGuardSettingAccepted("vexmund-cli"))
        return 2;
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(vx::cli::CliUsage(), stdout);
        return 0;
    }
    vx::cli::CliOptions options;
    std::string error;
    if (!vx::cli::ParseCliOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vexmund-cli: %s\n%s", vx::cli::PrintableText(error).c_str(), vx::cli::CliUsage());
        return 2;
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
