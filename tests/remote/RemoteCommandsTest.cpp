// What the two commands take of a camera, without windows: the page address, the recorder
// refusal, the library's login values.
#include "access/HeadlessWindowPort.h"
#include "remote/RemoteCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vx;

namespace {

// Builds a record with login admin/739105 on port 8000. The device type decides whether the
// commands treat it as a recorder.
DevicePtr camera(const char* type, const char* address)
{
    auto device = std::make_shared<DeviceRecord>();
    SetRecordText(*device, device->deviceType, type);
    SetRecordText(*device, device->ipAddress, address);
    SetRecordText(*device, device->userName, "admin");
    SetRecordText(*device, device->password, "739105");
    device->port = 8000;
    return device;
}

// Values for VEXMUND_LAB and VEXMUND_LAB_WEB; a null member means the variable is removed.
struct Environment {
    const char* lab;
    const char* web;
};

void setEnvironment(Environment e)
{
    // setenv with 1 replaces a value left over from an earlier case, so each case sees exactly its
    // own environment.
    e.lab ? setenv("VEXMUND_LAB", e.lab, 1) : unsetenv("VEXMUND_LAB");
    e.web ? setenv("VEXMUND_LAB_WEB", e.web, 1) : unsetenv("VEXMUND_LAB_WEB");
}

} // namespace

TEST(RemoteCommands, TheWebPageIsTheAddressBehindHttpOrTheLabsPage)
{
    struct Case {
        Environment environment;
        const char* address;
        const char* url;
    };
    const Case cases[] = {
        {{nullptr, nullptr}, "192.168.1.50", "http://192.168.1.50"},
        {{nullptr, nullptr}, "", ""},
        {{nullptr, "127.0.0.1:8080"}, "192.168.1.50", "http://192.168.1.50"},
        {{"127.0.0.1:9000", nullptr}, "192.168.1.50", "http://192.168.1.50"},
        {{"127.0.0.1:9000", "127.0.0.1:8080"}, "192.168.1.50", "http://127.0.0.1:8080/camera/192.168.1.50"},
        {{"127.0.0.1:9000", "127.0.0.1:8080"}, "", ""},
    };
    for (const Case& c : cases) {
        setEnvironment(c.environment);
        EXPECT_EQ(remote::DeviceWebPageUrl(QString::fromLatin1(c.address)).toStdString(), c.url) << c.address;
    }
    // Both variables are cleared so tests that run later start outside the lab.
    setEnvironment({nullptr, nullptr});
}

TEST(RemoteCommands, RecordersAreRefusedAndOthersOpenTheirPage)
{
    setEnvironment({nullptr, nullptr});
    struct Case {
        const char* what;
        DevicePtr device;
        const char* address;
        bool refused;
        const char* opened; // null: nothing opened
    };
    // "NVR-16" and "HVR_NVR" are refused with the one message and nothing is opened. An empty
    // address opens nothing and shows no message. A row with no device still opens the page from
    // its address cell.
    const Case cases[] = {
        {"camera", camera("IPC", "192.168.1.50"), "192.168.1.50", false, "http://192.168.1.50"},
        {"recorder", camera("NVR-16", "192.168.1.51"), "192.168.1.51", true, nullptr},
        {"hybrid recorder", camera("HVR_NVR", "192.168.1.52"), "192.168.1.52", true, nullptr},
        {"empty address cell", camera("IPC", ""), "", false, nullptr},
        {"row without a device", nullptr, "192.168.1.53", false, "http://192.168.1.53"},
    };
    for (const Case& c : cases) {
        access::RecordingPrompts prompts;
        QStringList opened;
        // The opener records each URL and reports failure. The expected prompts show that a failed
        // start adds no message.
        remote::OpenDeviceWebPage(c.device, QString::fromLatin1(c.address), prompts, [&](const QString& url) {
            opened << url;
            return false; // a browser that cannot start changes nothing
        });
        const std::vector<QString> told =
            c.refused ? std::vector<QString>{QStringLiteral("设备为NVR，不支持该功能！")} : std::vector<QString>{};
        EXPECT_EQ(prompts.messages, told) << c.what;
        EXPECT_EQ(opened, c.opened ? QStringList{QString::fromLatin1(c.opened)} : QStringList{}) << c.what;
    }
}

TEST(RemoteCommands, TheLibraryGetsTheRecordsLoginAndTheToolsLanguage)
{
    const DevicePtr device = camera("IPC", "192.168.1.50");
    SetRecordText(*device, device->password, "pa\"ss");
    for (bool english : {false, true}) {
        // The login copies the address, port, user name and password as stored, including a quote
        // character. The language is "en-us" for English and "zh-cn" otherwise.
        const remote::RemoteLogin login = remote::RemoteLoginOf(*device, english);
        EXPECT_EQ(login.ipAddress, "192.168.1.50");
        EXPECT_EQ(login.port, 8000);
        EXPECT_EQ(login.userName, "admin");
        EXPECT_EQ(login.password, "pa\"ss");
        EXPECT_STREQ(login.language, english ? "en-us" : "zh-cn");
    }
}
