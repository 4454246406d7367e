/*
 * Starts the application only if the network guard accepts; otherwise exits with code 2.
 */
#include "app/CVexmundApp.h"
#include "platform/NetGuard.h"

int main(int argc, char** argv)
{
    if (!vx::platform::NetGuardSettingAccepted("vexmund"))
        return 2;
    vx::app::CVexmundApp app(argc, argv);
    return app.InitInstance();
}
