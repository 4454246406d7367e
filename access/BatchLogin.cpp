#include "access/BatchLogin.h"

#include "access/AnsiText.h"
#include "access/DeviceAccess.h"
#include "device/DeviceRecord.h"
#include "platform/Clock.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <algorithm>

namespace vx::access {

int EnsureLoggedIn(DeviceAccess& access, const std::vector<DevicePtr>& devices, std::stop_token stop)
{
    std::vector<LoginRequestPtr> requests;
    int queued = 0;
    // The logins are queued 300 ms apart on the clock, not 300 ms after each queueing: the
    // time a queueing takes does not add up over hundreds of devices.
    const uint32_t start = vx::platform::GetTickCount();
    for (const DevicePtr& device : devices) {
        if (stop.stop_requested())
            return queued;
        if (device->sessionHandle.load() > 0)
            continue;
        // An ONVIF device has no SDK session: the search read it over its device service, and
        // that is its login.
        if (device->transport == Transport::Onvif) {
            const bool identified = device->loginState == LoginState::LoggedIn;
            access.rows().reportStatus(device, res::LoadText(identified ? ids::LoginSucceeded : ids::LoginFailed));
            access.rows().postCellText(device, CurrentVersionColumn,
                                       FromAnsi(RecordText(*device, device->currentVersion)));
            continue;
        }
        device->sessionHandle.store(0);
        device->loginState.store(LoginState::None);
        device->stage.store(DeviceStage::SearchLogin);
        if (LoginRequestPtr request = access.LogInRow(device))
            requests.push_back(std::move(request));
        else
            access.rows().reportStatus(device, res::LoadText(ids::LoginMemoryFailed));
        ++queued;
        const uint32_t due = static_cast<uint32_t>(queued) * LoginQueueSpacingMs;
        const uint32_t elapsed = vx::platform::GetTickCount() - start;
        if (elapsed < due)
            vx::platform::Sleep(due - elapsed, stop);
    }

    // Settled, not only decided: a success's reads (and with them the version request) have
    // been made before the search-login flag goes off below.
    const auto allSettled = [&requests] {
        return std::all_of(requests.begin(), requests.end(), [](const LoginRequestPtr& r) { return r->settled.load(); });
    };
    while (!requests.empty() && !allSettled()) {
        if (!vx::platform::Sleep(LoginOutcomePollMs, stop))
            return queued;
    }
    for (const LoginRequestPtr& request : requests) {
        const DevicePtr& device = request->device;
        const bool loggedIn = device->sessionHandle.load() > 0 && device->loginState == LoginState::LoggedIn;
        access.rows().reportStatus(device, res::LoadText(loggedIn ? ids::LoginSucceeded : ids::LoginFailed));
    }
    access.state().searchLogin.store(0);
    return queued;
}

} // namespace vx::access
