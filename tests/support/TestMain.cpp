// The main of every test program: the loopback guard and the offscreen Qt platform hold
// however the program is started (CTest, by hand, under a debugger).
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("VEXMUND_NET_GUARD", "loopback", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
