/*
 * Implements the stream-check and next-device rules. CheckStream updates the caller's StreamCheck
 * on each check and returns a verdict. NextPlayable and FirstNewcomer choose indexes by
 * IsPlayable, and SerialsOf builds the set that FirstNewcomer compares against.
 */
#include "video/ImageTestPlayback.h"

namespace vx::video {

StreamVerdict CheckStream(StreamCheck& check, bool streaming, bool portOpen, uint64_t blocks, uint32_t now)
{
    if (blocks > check.lastBlocks) {
        check.lastBlocks = blocks;
        return StreamVerdict::Keep;
    }
    // With no stream, or with blocks that arrived earlier but stopped growing, the verdict is an
    // immediate switch.
    if (!streaming || blocks > 0)
        return StreamVerdict::Switch;
    const StreamCheck::Waiting waiting = portOpen ? StreamCheck::Waiting::ForFirstBlock : StreamCheck::Waiting::ForHeader;
    // Entering a wait, or moving from the header wait to the first-block wait, restarts the clock.
    // If the header wait starts at 1000 and the port opens at 2200, the new wait starts at 2200
    // and the switch comes at the first check at or after 4200.
    if (check.waiting != waiting) {
        check.waiting = waiting;
        check.since = now;
        return StreamVerdict::Wait;
    }
    // Unsigned subtraction keeps the elapsed time right across a tick-counter wrap.
    return now - check.since < FirstBlockGraceMs ? StreamVerdict::Wait : StreamVerdict::Switch;
}

bool IsPlayable(const DeviceRecord& device)
{
    // An ONVIF camera has no session: the search read it with the account.
    const bool reached = device.transport.load() == Transport::Onvif || device.sessionHandle.load() >= 1;
    return reached && device.loginState.load() == LoginState::LoggedIn && !RecordText(device, device.currentVersion).empty();
}

int NextPlayable(const std::vector<DevicePtr>& list, int index)
{
    // A negative index starts the scan at the first entry.
    for (int k = index < 0 ? 0 : index + 1; k < static_cast<int>(list.size()); ++k)
        if (list[static_cast<size_t>(k)] && IsPlayable(*list[static_cast<size_t>(k)]))
            return k;
    return -1;
}

int FirstNewcomer(const std::vector<DevicePtr>& list, const std::set<std::string>& previous)
{
    for (size_t k = 0; k < list.size(); ++k)
        if (list[k] && IsPlayable(*list[k]) && !previous.contains(RecordText(*list[k], list[k]->serialNumber)))
            return static_cast<int>(k);
    return -1;
}

std::set<std::string> SerialsOf(const std::vector<DevicePtr>& list)
{
    std::set<std::string> serials;
    for (const DevicePtr& device : list)
        if (device)
            serials.insert(RecordText(*device, device->serialNumber));
    return serials;
}

} // namespace vx::video
