/*
 * Probes an ONVIF device service with short HTTP limits, and polls that probe until the service
 * stops answering or the limit or a stop ends the wait.
 */
#include "batch/OnvifPresence.h"

#include "platform/Clock.h"
#include "sdk/onvif/DeviceService.h"

namespace vx::batch {

vx::onvif::HttpOptions OnvifProbeHttpOptions()
{
    vx::onvif::HttpOptions options;
    options.connectTimeout = std::chrono::milliseconds(2000);
    options.totalTimeout = std::chrono::milliseconds(5000);
    return options;
}

bool OnvifServiceAnswers(const std::string& xaddr, std::stop_token stop)
{
    vx::onvif::HttpSession http{OnvifProbeHttpOptions()};
    vx::onvif::DeviceService service(http, xaddr, {}, stop);
    return service.getSystemDateAndTime().ok();
}

bool WaitUntilOnvifServiceGone(const std::string& xaddr, uint32_t limitMs, std::stop_token stop)
{
    const uint32_t start = vx::platform::GetTickCount();
    while (!stop.stop_requested()) {
        if (!OnvifServiceAnswers(xaddr, stop))
            return !stop.stop_requested();
        // The unsigned subtraction keeps the elapsed time right across a wrap of the 32-bit tick
        // count.
        if (vx::platform::GetTickCount() - start >= limitMs)
            return false;
        vx::platform::Sleep(OnvifGonePollMs, stop);
    }
    return false;
}

} // namespace vx::batch
