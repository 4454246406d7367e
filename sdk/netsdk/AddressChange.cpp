/*
 * Changes a camera's network settings without logging in. The search record's fixed-size text
 * fields are copied into a Modify request, which is encoded once with a fresh transaction number
 * and sent by UDP to every discovery destination. After each round of sends, awaitAnswer waits one
 * ModifyResendMs window for a ModifyAnswer that echoes the transaction, serial number and MAC; a
 * silent window starts another round, up to ModifyAttempts rounds.
 */
#include "sdk/netsdk/AddressChange.h"

#include "platform/Clock.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/netsdk/Socket.h"
#include "sdk/netsdk/wire/Datagram.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <random>
#include <sys/socket.h>

namespace vx::netsdk {
namespace {

// A text field of the record, up to its zero or its end; false when longer than allowed.
bool field(const char* data, size_t size, size_t maxBytes, std::string& out)
{
    // strnlen stops at the array's end, so a field that fills its array with no terminating zero
    // is still read without overrunning it.
    const size_t length = strnlen(data, size);
    if (length > maxBytes)
        return false;
    out.assign(data, length);
    return true;
}

enum class WaitResult { Answered, Refused, TimedOut };

WaitResult awaitAnswer(int fd, uint32_t transaction, const wire::Modify& request)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + vx::platform::ToWallDuration(ModifyResendMs);
    // One byte beyond the largest datagram, so a longer datagram arrives as too long instead of
    // being cut to exactly the maximum.
    uint8_t buffer[wire::MaxDatagramSize + 1];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0)
            return WaitResult::TimedOut;
        pollfd p{fd, POLLIN, 0};
        // The extra millisecond keeps poll from returning just before the deadline; a timeout or
        // an interrupted poll loops back to recheck the time.
        if (poll(&p, 1, static_cast<int>(left) + 1) != 1)
            continue;
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0)
            continue;
        wire::DatagramHeader header;
        std::span<const uint8_t> payload;
        wire::ModifyAnswer answer;
        // Stray traffic, including answers to another change or from another camera, is skipped
        // and the wait goes on.
        if (!wire::DecodeDatagramHeader({buffer, static_cast<size_t>(n)}, header, payload) ||
            header.type != wire::DatagramType::ModifyAnswer || header.transaction != transaction ||
            !wire::Decode(payload, answer) || answer.serialNumber != request.serialNumber ||
            answer.macAddress != request.macAddress)
            continue;
        return answer.status == wire::ModifyStatus::Applied ? WaitResult::Answered : WaitResult::Refused;
    }
}

} // namespace

int ChangeCameraAddress(const Transport& transport, const SearchRecord& record)
{
    wire::Modify request;
    if (!field(record.serialNumber, sizeof record.serialNumber, wire::MaxSerialBytes, request.serialNumber) ||
        !field(record.macAddress, sizeof record.macAddress, wire::MaxMacBytes, request.macAddress) ||
        !field(record.ipAddress, sizeof record.ipAddress, wire::MaxAddressBytes, request.ipAddress) ||
        !field(record.subnetMask, sizeof record.subnetMask, wire::MaxAddressBytes, request.subnetMask) ||
        !field(record.gateway, sizeof record.gateway, wire::MaxAddressBytes, request.gateway))
        return IP_NET_DVR_ERR_BAD_ARGUMENT;
    request.allNetEnabled = record.allNetEnabled ? 1 : 0;

    const auto destinations = DiscoveryDestinations(transport, 0);
    UniqueFd fd(OpenUdpSocket(transport.lab ? 0x7F000001u : 0, 0, !transport.lab, false));
    if (!fd.valid())
        return IP_NET_DVR_ERR_NETWORK;
    // Seeded once from random_device and shared by all calls, so concurrent changes get distinct
    // transactions; the value wraps past 2^32.
    static std::atomic<uint32_t> counter{std::random_device{}()};
    const uint32_t transaction = counter++;
    const std::vector<uint8_t> datagram = wire::EncodeDatagram(transaction, request);
    for (int attempt = 0; attempt < ModifyAttempts; ++attempt) {
        bool sent = false;
        for (const auto& d : destinations)
            sent = SendDatagram(fd.get(), d.ip, d.port, datagram) || sent;
        if (!sent)
            return IP_NET_DVR_ERR_GUARD;
        switch (awaitAnswer(fd.get(), transaction, request)) {
        case WaitResult::Answered: return 0;
        case WaitResult::Refused: return IP_NET_DVR_ERR_REFUSED;
        case WaitResult::TimedOut: break;
        }
    }
    // Every round went unanswered, which is about ModifyAttempts windows of ModifyResendMs in all.
    return IP_NET_DVR_ERR_NO_ANSWER;
}

} // namespace vx::netsdk
