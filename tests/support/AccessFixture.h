#pragma once
// A fixture for what the SDK's callbacks change, driven directly (no SDK session): an access
// layer on a headless window port, records made on demand, and the texts the rows were sent.
// Subsystems under test are created on the fixture's access layer, so their router handlers
// take part exactly as in the tool.

#include "access/AccessHandlers.h"
#include "access/DeviceAccess.h"
#include "access/HeadlessWindowPort.h"
#include "device/DeviceRecord.h"
#include "platform/Clock.h"
#include "resources/StringTables.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace vx::test {

inline void EnsureCoreApp()
{
    static int argc = 1;
    static char name[] = "vexmund-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

inline QString Text(uint32_t id) { return vx::res::LoadText(id); }

// A refusal carries bit 31 on the command code.
inline int Refused(int command) { return static_cast<int>(0x80000000u | static_cast<uint32_t>(command)); }

class AccessFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        vx::platform::SetTimeScale(0.01);
        access = std::make_unique<vx::access::DeviceAccess>(port, state);
        port.rowUpdateHandler = [this](const vx::access::RowUpdate& u) {
            shown[{u.device().get(), u.column()}] = u.text();
        };
    }
    void TearDown() override { vx::platform::SetTimeScale(1.0); }

    DevicePtr device(int handle, const char* cloudId = "")
    {
        auto d = std::make_shared<DeviceRecord>();
        d->sessionHandle.store(handle);
        SetRecordText(*d, d->cloudId, cloudId);
        return d;
    }
    QString shownText(const DevicePtr& d, int column)
    {
        QCoreApplication::processEvents();
        const auto it = shown.find({d.get(), column});
        return it == shown.end() ? QStringLiteral("<none>") : it->second;
    }
    // A row's login whose attempt returned `handle` (the service's threads do not run here).
    vx::access::LoginRequestPtr queued(const DevicePtr& d, int handle)
    {
        vx::access::LoginRequestPtr r = access->LogInRow(d);
        access->logins().attemptReturned(r, handle);
        return r;
    }
    void reply(int handle, int code, const char* text = "") { vx::access::DispatchReply(*access, handle, code, text); }
    void event(int handle, int code) { vx::access::DispatchStatusEvent(*access, handle, code); }

    vx::access::HeadlessWindowPort port;
    vx::access::WindowState state;
    std::unique_ptr<vx::access::DeviceAccess> access;
    std::map<std::pair<const DeviceRecord*, int>, QString> shown;
};

} // namespace vx::test
