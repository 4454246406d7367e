/*
 * Runs device discovery over UDP. start() on any thread opens a new period by bumping the
 * transaction number and clearing the results under m_lock, then posts openAndProbe to the loop.
 * openAndProbe opens or reuses the socket, registers onReadable and sends the first probe. tick()
 * probes again every ReprobeIntervalMs while the period is current. onReadable decodes answers,
 * and accept keeps those tagged with the current transaction, once per serial/MAC/IP combination,
 * as SearchRecords that count() and record() read under the same lock.
 */
#include "sdk/netsdk/Search.h"

#include "platform/Clock.h"
#include "sdk/netsdk/NetSdk.h"

#include <cstring>
#include <random>
#include <sys/epoll.h>
#include <sys/socket.h>

namespace vx::netsdk {
namespace {

void copyText(char* field, size_t size, const std::string& text)
{
    // Truncates to leave room for the terminator; e.g. a 40-character text in a 32-byte field
    // keeps 31 bytes plus 0. size must be at least 1.
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

uint32_t randomTransactionBase()
{
    std::random_device device;
    // The low 16 bits are cleared and the top bit is dropped; start() increments from here, so a
    // base of 0x12340000 gives 0x12340001 for the first period.
    return device() & 0x7FFF0000u;
}

} // namespace

void FillSearchRecord(const wire::DeviceDescription& device, SearchRecord& record)
{
    // Zeroing first leaves the reserved blocks, userName and password empty, since nothing below
    // fills them.
    std::memset(&record, 0, sizeof record);
    copyText(record.serialNumber, sizeof record.serialNumber, device.serialNumber);
    copyText(record.deviceType, sizeof record.deviceType, device.deviceType);
    copyText(record.macAddress, sizeof record.macAddress, device.macAddress);
    copyText(record.ipAddress, sizeof record.ipAddress, device.ipAddress);
    copyText(record.subnetMask, sizeof record.subnetMask, device.subnetMask);
    copyText(record.gateway, sizeof record.gateway, device.gateway);
    copyText(record.cloudId, sizeof record.cloudId, device.cloudId);
    record.port = static_cast<int32_t>(device.port);
    record.playValue = device.playValue;
    record.allNetMarker = device.allNetMarker;
    record.allNetEnabled = device.allNetEnabled;
}

Search::Search(IoLoop& loop, const Transport& transport)
    : m_loop(loop), m_transport(transport), m_transaction(randomTransactionBase())
{
}

int Search::start(uint32_t localAddress, bool allAdapters)
{
    uint32_t transaction = 0;
    {
        std::lock_guard guard(m_lock);
        // A new number makes every openAndProbe still queued and every answer of an older period
        // fail the transaction checks.
        transaction = ++m_transaction;
        m_active = true;
        m_localAddress = localAddress;
        m_allAdapters = allAdapters;
        m_results.clear();
        m_seen.clear();
    }
    if (!m_loop.post([this, transaction] { openAndProbe(transaction); }))
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    return 0;
}

void Search::stop()
{
    std::lock_guard guard(m_lock);
    // Only the flag changes: the socket stays open, tick() stops probing and accept() stops
    // collecting.
    m_active = false;
}

int Search::count() const
{
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_results.size());
}

bool Search::record(int index, SearchRecord& out) const
{
    std::lock_guard guard(m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_results.size())
        return false;
    out = m_results[static_cast<size_t>(index)];
    return true;
}

void Search::closeSocket()
{
    if (m_socket.valid()) {
        m_loop.remove(m_socket.get());
        m_socket.reset();
    }
}

void Search::openAndProbe(uint32_t transaction)
{
    uint32_t localAddress = 0;
    {
        std::lock_guard guard(m_lock);
        // A probe posted by an older start(), or one cancelled by stop(), does nothing.
        if (transaction != m_transaction || !m_active)
            return;
        // With allAdapters the address is 0, i.e. not tied to one adapter.
        localAddress = m_allAdapters ? 0 : m_localAddress;
    }
    // In direct mode the socket is bound to the chosen adapter's address, so the probe leaves
    // through it; in lab mode one loopback socket talks to the simulator.
    const bool rebind = !m_transport.lab || !m_socket.valid();
    // In lab mode an open socket is reused across periods; in direct mode the socket is always
    // reopened, so it binds the address of the new period.
    if (rebind) {
        closeSocket();
        const uint32_t bindIp = m_transport.lab ? 0x7F000001u : localAddress;
        m_socket.reset(OpenUdpSocket(bindIp, 0, !m_transport.lab, false));
        if (!m_socket.valid())
            return;
        m_loop.add(m_socket.get(), EPOLLIN, [this](uint32_t) { onReadable(); });
    }
    // Records which period the socket is probing for; tick() reprobes only while it matches the
    // current one.
    m_socketTransaction = transaction;
    sendProbe();
}

void Search::sendProbe()
{
    uint32_t localAddress = 0;
    {
        std::lock_guard guard(m_lock);
        localAddress = m_allAdapters ? 0 : m_localAddress;
    }
    wire::Probe probe;
    probe.localAddress = localAddress;
    const std::vector<uint8_t> datagram = wire::EncodeDatagram(m_socketTransaction, probe);
    for (const auto& destination : DiscoveryDestinations(m_transport, localAddress))
        SendDatagram(m_socket.get(), destination.ip, destination.port, datagram);
    m_nextProbe = vx::platform::GetTickCount() + ReprobeIntervalMs;
}

void Search::tick(uint32_t now)
{
    // The signed difference keeps the check right across tick wrap; e.g. now = 5 and m_nextProbe =
    // 0xFFFFFFF0 differ by 21, so a probe is due.
    if (!m_socket.valid() || static_cast<int32_t>(now - m_nextProbe) < 0)
        return;
    bool active = false;
    {
        std::lock_guard guard(m_lock);
        active = m_active && m_transaction == m_socketTransaction;
    }
    if (active)
        sendProbe();
    else
        m_nextProbe = now + ReprobeIntervalMs;
}

void Search::onReadable()
{
    // One byte beyond the largest datagram, so a longer datagram reaches the decoder as
    // MaxDatagramSize + 1 bytes instead of appearing to fit.
    uint8_t buffer[wire::MaxDatagramSize + 1];
    // At most 4096 datagrams per readiness event, so a flood of answers cannot hold the loop.
    for (int i = 0; i < 4096 && m_socket.valid(); ++i) {
        const ssize_t n = recv(m_socket.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        // A negative result, including EAGAIN, means the queue is drained or failed; either way
        // reading stops until the next event.
        if (n < 0)
            return;
        wire::DatagramHeader header;
        std::span<const uint8_t> payload;
        wire::ProbeAnswer answer;
        if (!wire::DecodeDatagramHeader({buffer, static_cast<size_t>(n)}, header, payload) ||
            header.type != wire::DatagramType::ProbeAnswer || !wire::Decode(payload, answer))
            continue;
        accept(answer, header.transaction);
    }
}

void Search::accept(const wire::ProbeAnswer& answer, uint32_t transaction)
{
    const wire::DeviceDescription& d = answer.device;
    std::string key = d.serialNumber;
    // NUL separators keep the fields apart, so serial "AB" with MAC "C" and serial "A" with MAC
    // "BC" stay distinct keys.
    key.push_back('\0');
    key += d.macAddress;
    key.push_back('\0');
    key += d.ipAddress;
    std::lock_guard guard(m_lock);
    // Checked under the lock, because start() may have opened a new period since the datagram was
    // read.
    if (!m_active || transaction != m_transaction || m_results.size() >= MaxSearchResults)
        return;
    // The same camera answers every reprobe; only its first answer in a period becomes a record.
    if (!m_seen.insert(std::move(key)).second)
        return;
    m_results.emplace_back();
    FillSearchRecord(d, m_results.back());
}

} // namespace vx::netsdk
