#include "app/CVexmundApp.h"

int main(int argc, char** argv)
{
    vx::app::CVexmundApp app(argc, argv);
    return app.InitInstance();
}
