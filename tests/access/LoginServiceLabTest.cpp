// The login service against the in-process simulator, under a recording layer that sees every
// SDK call and every wait with the thread that made it.

#include "access/DeviceAccess.h"
#include "platform/Clock.h"
#include "sdk/netsdk/NetSdk.h"
#include "support/CallRecorder.h"
#include "support/CoreLab.h"

#include <algorithm>
#include <string>
#include <thread>

namespace vx::access {
namespace {

using vx::test::NumberedLabCamera;
using vx::test::NumberedLabFleet;
using vx::test::RunUntil;

class LoginServiceLabTest : public vx::test::CoreLab {};

// The recording layer itself: a call or a wait on the watched thread is kept with its name, the
// same on another thread is only counted, and nothing is kept once paused.
TEST(CallRecorderTest, KeepsWhatTheWatchedThreadCallsOrWaitsAndCountsTheRest)
{
    vx::test::CallRecorder recorder;
    IP_NET_DVR_GetSearchIPCCount();
    vx::platform::Sleep(1);
    std::thread other([] {
        IP_NET_DVR_GetSearchIPCCount();
        vx::platform::Sleep(1);
    });
    other.join();
    recorder.pause();
    IP_NET_DVR_StopSearchIPC();
    const std::vector<vx::test::RecordedCall> kept = recorder.onWatchedThread();
    ASSERT_EQ(kept.size(), 2u) << vx::test::Describe(kept);
    EXPECT_EQ(kept[0].what, "IP_NET_DVR_GetSearchIPCCount");
    EXPECT_EQ(kept[1].what, "wait");
    EXPECT_FALSE(kept[0].underLoginLock);
    EXPECT_EQ(recorder.elsewhere("IP_NET_DVR_GetSearchIPCCount"), 1u);
    EXPECT_EQ(recorder.elsewhere("wait"), 1u);
    EXPECT_TRUE(recorder.underLoginLock().empty());
}

// Fifty rows' logins at once, with the reads after a success; among the cameras some deny the
// login, some never answer it and some are off the network. No SDK call and no wait happens
// while the login service's lock is held, and every login ends as its camera decides.
TEST_F(LoginServiceLabTest, ABurstOfFiftyLoginsNeverCallsTheSdkOrWaitsUnderTheLoginLock)
{
    constexpr int Cameras = 50;
    startLab(NumberedLabFleet(Cameras));
    searchAndWait();
    ASSERT_EQ(core->table().RowCount(), Cameras);

    enum class Kind { Accepts, Denies, Silent, Offline };
    const auto kindOf = [](int n) {
        switch (n % 10) {
        case 1: return Kind::Denies;
        case 2: return Kind::Silent;
        case 3: return Kind::Offline;
        default: return Kind::Accepts;
        }
    };
    std::vector<std::pair<DevicePtr, Kind>> devices;
    for (int n = 1; n <= Cameras; ++n) {
        const DevicePtr d = device(NumberedLabCamera(n).serial);
        ASSERT_TRUE(d);
        core->access().Logout(d);
        d->stage.store(DeviceStage::SearchLogin);
        const size_t index = static_cast<size_t>(sim->findCamera(NumberedLabCamera(n).serial));
        camsim::Faults faults;
        faults.refuseLogin = kindOf(n) == Kind::Denies;
        faults.silentLogin = kindOf(n) == Kind::Silent;
        ASSERT_TRUE(sim->setFaults(index, faults));
        if (kindOf(n) == Kind::Offline) {
            ASSERT_TRUE(sim->setOnline(index, false));
        }
        devices.emplace_back(d, kindOf(n));
    }
    state.searchLogin.store(1); // the reads after a success, with their pauses

    vx::test::CallRecorder recorder(std::thread::id{}); // no thread watched: the lock is what counts here
    std::vector<LoginRequestPtr> requests;
    for (const auto& [d, kind] : devices)
        requests.push_back(core->access().LogInRow(d));
    ASSERT_TRUE(RunUntil([&] {
        return std::all_of(requests.begin(), requests.end(), [](const LoginRequestPtr& r) { return r && r->settled.load(); });
    }, 120000)) << [&] {
        std::string t = "outcome/settled/handle of each: ";
        for (const auto& r : requests)
            t += std::to_string(r->outcome.load()) + "/" + std::to_string(r->settled.load()) + "/" + std::to_string(r->handle.load()) + " ";
        return t;
    }();
    recorder.pause();

    EXPECT_TRUE(recorder.underLoginLock().empty()) << vx::test::Describe(recorder.underLoginLock());
    EXPECT_GE(recorder.elsewhere("IP_NET_DVR_Login"), static_cast<size_t>(Cameras)) << "the recording was live";
    EXPECT_GT(recorder.elsewhere("IP_NET_DVR_SystemControl"), 0u);
    EXPECT_GT(recorder.elsewhere("wait"), 0u);
    for (size_t i = 0; i < devices.size(); ++i) {
        const auto& [d, kind] = devices[i];
        SCOPED_TRACE(RecordText(*d, d->serialNumber) + " outcome " + std::to_string(requests[i]->outcome.load()));
        EXPECT_EQ(d->loginState.load(), kind == Kind::Accepts ? LoginState::LoggedIn : LoginState::Failed);
        if (kind == Kind::Accepts) {
            EXPECT_GT(d->sessionHandle.load(), 0);
        } else if (kind != Kind::Denies) {
            EXPECT_EQ(d->sessionHandle.load(), 0) << "a login that timed out keeps no session";
        }
    }
}

// Twelve cameras (three times the ordinary attempt threads) restart after an upgrade and answer
// nothing while they are off, as real cameras do: an attempt on one lasts the SDK's whole
// unreachable wait. Each restarting camera has its own attempt in progress while it is off, so
// none waits behind attempts on the others; when they are back every one is logged in.
TEST_F(LoginServiceLabTest, RestartingCamerasAreEachAttemptedOnTheirOwnWhileTheyAreOff)
{
    constexpr int Cameras = 12;
    static_assert(Cameras > static_cast<int>(LoginService::AttemptThreadCount));
    startLab(NumberedLabFleet(Cameras));
    searchAndWait();
    ASSERT_EQ(core->table().RowCount(), Cameras);
    std::vector<DevicePtr> devices;
    for (int n = 1; n <= Cameras; ++n) {
        const DevicePtr d = device(NumberedLabCamera(n).serial);
        ASSERT_TRUE(d);
        const size_t index = static_cast<size_t>(sim->findCamera(NumberedLabCamera(n).serial));
        camsim::Faults faults;
        faults.silentReboot = true;
        ASSERT_TRUE(sim->setFaults(index, faults));
        // Off long enough for every camera's first attempt (15 s after its login is asked for).
        ASSERT_TRUE(sim->setRebootMs(index, 40000));
        core->access().Logout(d);
        d->stage.store(DeviceStage::UpgradeRestarting);
        ASSERT_TRUE(sim->reboot(index));
        devices.push_back(d);
    }
    std::vector<LoginRequestPtr> requests;
    for (const DevicePtr& d : devices)
        requests.push_back(core->access().LogInRow(d));

    // While they are all off, every one of them has an attempt waiting for its answer.
    EXPECT_TRUE(RunUntil([&] { return sim->heldHelloCount() == Cameras; }))
        << sim->heldHelloCount() << " attempts in progress for " << Cameras << " cameras off";
    const size_t threads = core->access().logins().restartThreadCount();
    EXPECT_GE(threads, static_cast<size_t>(Cameras));
    EXPECT_LE(threads, LoginService::RestartAttemptLimit);

    ASSERT_TRUE(RunUntil([&] {
        return std::all_of(requests.begin(), requests.end(), [](const LoginRequestPtr& r) { return r->settled.load(); });
    }, 60000));
    for (const DevicePtr& d : devices) {
        SCOPED_TRACE(RecordText(*d, d->serialNumber));
        EXPECT_EQ(d->loginState.load(), LoginState::LoggedIn);
        EXPECT_GT(d->sessionHandle.load(), 0);
        EXPECT_EQ(camera(RecordText(*d, d->serialNumber)).reboots, 1);
    }
}

} // namespace
} // namespace vx::access
