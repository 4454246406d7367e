#include "firmware/upgrade/OnvifDeviceUpgrade.h"

#include "firmware/upgrade/RestartCheck.h"
#include "firmware/upgrade/UpgradeSteps.h"
#include "firmware/upgrade/UpgradeRows.h"
#include "platform/Clock.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/onvif/DeviceService.h"
#include "sdk/onvif/FirmwareUpload.h"
#include "sdk/onvif/HttpGuard.h"
#include "sdk/onvif/HttpSession.h"

#include <algorithm>
#include <optional>

namespace vx::upgrade {
namespace {

using vx::access::StepState;
using vx::onvif::OnvifStatus;
using vx::res::LoadText;

// The attribute a version read back names when it is not the expected one.
constexpr std::string_view VersionAttribute = "FirmwareVersion";
constexpr std::string_view SerialAttribute = "SerialNumber";

class Pipeline {
public:
    Pipeline(const OnvifUpgradeTarget& target, const OnvifUpgradeImage& image, const OnvifUpgradeLimits& limits,
             const OnvifUpgradeProgress& progress, std::stop_token stop)
        : m_image(image)
        , m_limits(limits)
        , m_progress(progress)
        , m_stop(stop)
        , m_device(m_http, target.deviceUrl, target.credentials, stop)
    {
        m_http.setCredentials(target.credentials);
    }

    OnvifUpgradeResult run()
    {
        step(steps::Login, StepState::Started);
        text(LoadText(ids::UpgradeLoggingIn));
        // Unauthenticated first: the device's clock makes the security header of the rest acceptable.
        if (!m_device.getSystemDateAndTime().ok())
            return failed(steps::Login, LoadText(ids::LoginFailed));
        const auto before = m_device.getDeviceInformation();
        if (!before.ok())
            return failed(steps::Login, LoadText(ids::LoginFailed));
        step(steps::Login, StepState::Done);
        m_versionBefore = before.value.firmwareVersion;
        m_serial = before.value.serialNumber;
        if (m_progress.versionBefore)
            m_progress.versionBefore(m_versionBefore);
        text(QString::fromStdString(m_versionBefore));

        const std::optional<bool> offered = offersHttpUpgrade();
        if (!offered)
            return failed(steps::Capabilities, LoadText(ids::SubmitFailed));
        if (!*offered)
            return {OnvifUpgradeEnd::NotSupported, {}, {}, LoadText(ids::AllNetworkUnsupported)};

        step(steps::Submit, StepState::Started);
        const auto ticket = m_device.startFirmwareUpgrade();
        if (!ticket.ok())
            return failed(steps::Submit, LoadText(ids::SubmitFailed));
        if (ticket.value.uploadDelay > m_limits.maxUploadDelay)
            return failed(steps::Submit, LoadText(ids::OnvifUploadDelayTooLong));
        if (vx::onvif::CheckUrlAllowed(ticket.value.uploadUri).status == OnvifStatus::GuardRefused)
            return failed(steps::Submit, LoadText(ids::OnvifUploadOutsideLoopback));
        step(steps::Submit, StepState::Done);

        step(steps::Upload, StepState::Started);
        text(UploadProgressText(0));
        const vx::onvif::OnvifError upload = this->upload(ticket.value);
        if (!upload.ok()) {
            // The device's own refusal of the file (a SOAP fault or another HTTP status) is its
            // check's verdict; anything else is the transfer's failure.
            const bool refused = upload.status == OnvifStatus::SoapFault || upload.status == OnvifStatus::HttpError;
            if (!refused)
                return failed(steps::Upload, LoadText(ids::UploadFileFailed));
            step(steps::Upload, StepState::Done);
            return failed(steps::Verify, LoadText(ids::FileRefused) + QStringLiteral(": ") +
                                             QString::fromStdString(upload.message.empty() ? upload.describe()
                                                                                           : upload.message));
        }
        step(steps::Upload, StepState::Done);
        step(steps::Verify, StepState::Done);
        return awaitReturn(ticket.value.expectedDownTime);
    }

private:
    void step(std::string_view name, StepState state) const
    {
        if (m_progress.step)
            m_progress.step(name, state);
    }
    void text(const QString& value) const
    {
        if (m_progress.text)
            m_progress.text(value);
    }
    // The failed step's end is the caller's to post, with the outcome.
    static OnvifUpgradeResult failed(std::string_view name, QString rowText)
    {
        return {OnvifUpgradeEnd::Failed, name, {}, std::move(rowText)};
    }

    // Either answer may offer it: the device service's capabilities in GetServices, or the
    // system capabilities of GetCapabilities (devices before GetServices have only this one).
    // nullopt when neither call was answered.
    std::optional<bool> offersHttpUpgrade()
    {
        const auto services = m_device.getServices();
        if (services.ok() && services.value.httpFirmwareUpgrade)
            return true;
        const auto capabilities = m_device.getCapabilities();
        if (capabilities.ok())
            return capabilities.value.httpFirmwareUpgrade;
        if (services.ok())
            return false;
        return std::nullopt;
    }

    vx::onvif::OnvifError upload(const vx::onvif::FirmwareUpgradeTicket& ticket)
    {
        vx::onvif::UploadOptions options;
        // libcurl calls this often; the row hears of each whole percent once.
        int shown = 0;
        options.progress = [this, &shown](uint64_t sent, uint64_t total) {
            if (total == 0)
                return;
            const int percent = static_cast<int>(std::min<uint64_t>(sent * 100 / total, 100));
            if (percent > shown) {
                shown = percent;
                text(UploadProgressText(percent));
            }
        };
        return vx::onvif::UploadFirmware(m_http, ticket, m_image.path, options, m_stop);
    }

    // After the device accepted the file it restarts: it is looked at once per poll until it
    // was seen away and answers again, or already reports what the upgrade expects (a restart
    // quicker than a poll). A device that never left is judged on its last answer when the
    // wait is over; one that left and did not answer again is not back.
    OnvifUpgradeResult awaitReturn(std::chrono::seconds expectedDownTime)
    {
        text(LoadText(ids::Upgrading));
        step(steps::RestartLogin, StepState::Started);
        const auto believed = std::min(expectedDownTime, m_limits.maxExpectedDownTime);
        const uint64_t waitMs = static_cast<uint64_t>((believed + m_limits.returnMargin).count()) * 1000;
        const uint32_t start = vx::platform::GetTickCount();
        bool seenAway = false;
        std::optional<vx::onvif::DeviceInformation> answer; // the last one, since it was last away
        while (vx::platform::GetTickCount() - start < waitMs) {
            if (!vx::platform::Sleep(m_limits.pollMs, m_stop))
                return failed(steps::RestartLogin, LoadText(ids::OnvifNotBackAfterRestart));
            // Its clock first (it may have changed with the restart), then who it is and what it runs.
            std::optional<vx::onvif::DeviceInformation> now;
            if (m_device.getSystemDateAndTime().ok())
                if (auto information = m_device.getDeviceInformation(); information.ok())
                    now = std::move(information.value);
            if (!now) {
                seenAway = true;
                answer.reset();
                continue;
            }
            answer = std::move(now);
            if (seenAway || VersionShowsUpgrade(answer->firmwareVersion, m_versionBefore, m_image.namedVersion))
                break;
        }
        if (!answer)
            return failed(steps::RestartLogin, LoadText(ids::OnvifNotBackAfterRestart));
        return judge(*answer);
    }

    OnvifUpgradeResult judge(const vx::onvif::DeviceInformation& after)
    {
        step(steps::RestartLogin, StepState::Done);
        if (m_progress.versionAfter)
            m_progress.versionAfter(after.firmwareVersion);
        text(QString::fromStdString(after.firmwareVersion));
        // Another device answering at the address after the restart proves nothing.
        if (after.serialNumber != m_serial)
            return {OnvifUpgradeEnd::Differs, steps::Identity, SerialAttribute, {}};
        step(steps::Identity, StepState::Done);
        if (!VersionShowsUpgrade(after.firmwareVersion, m_versionBefore, m_image.namedVersion))
            return {OnvifUpgradeEnd::Differs, steps::VersionCompare, VersionAttribute, {}};
        return {OnvifUpgradeEnd::Upgraded, {}, {}, {}};
    }

    const OnvifUpgradeImage& m_image;
    const OnvifUpgradeLimits& m_limits;
    const OnvifUpgradeProgress& m_progress;
    std::stop_token m_stop;
    vx::onvif::HttpSession m_http;
    vx::onvif::DeviceService m_device;
    std::string m_versionBefore;
    std::string m_serial;
};

} // namespace

OnvifUpgradeResult UpgradeOnvifDevice(const OnvifUpgradeTarget& target, const OnvifUpgradeImage& image,
                                      const OnvifUpgradeLimits& limits, const OnvifUpgradeProgress& progress,
                                      std::stop_token stop)
{
    return Pipeline(target, image, limits, progress, std::move(stop)).run();
}

} // namespace vx::upgrade
