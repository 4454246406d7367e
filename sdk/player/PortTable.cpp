#include "sdk/player/PortTable.h"

#include "sdk/player/SoundOutput.h"

namespace vx::player {

PortTable& PortTable::instance()
{
    static PortTable table;
    return table;
}

std::shared_ptr<PlayerPort> PortTable::find(int32_t port) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_ports.find(port);
    return it == m_ports.end() ? nullptr : it->second;
}

std::shared_ptr<PlayerPort> PortTable::findOrCreate(int32_t port)
{
    std::lock_guard guard(m_lock);
    std::shared_ptr<PlayerPort>& entry = m_ports[port];
    if (!entry)
        entry = std::make_shared<PlayerPort>();
    return entry;
}

bool PortTable::remove(int32_t port)
{
    std::shared_ptr<PlayerPort> removed;
    {
        std::lock_guard guard(m_lock);
        const auto it = m_ports.find(port);
        if (it == m_ports.end())
            return false;
        removed = std::move(it->second);
        m_ports.erase(it);
    }
    int32_t expected = port;
    if (m_heard.compare_exchange_strong(expected, 0))
        SoundOutput::instance().clear();
    // Returns once the decoding turn that runs (if any) is done; queued blocks are dropped.
    removed->close();
    return true;
}

size_t PortTable::size() const
{
    std::lock_guard guard(m_lock);
    return m_ports.size();
}

void PortTable::setHeard(int32_t port)
{
    if (m_heard.exchange(port) != port)
        SoundOutput::instance().clear();
}

std::optional<PortStatistics> Statistics(int32_t port)
{
    const std::shared_ptr<PlayerPort> p = PortTable::instance().find(port);
    if (!p)
        return std::nullopt;
    return p->statistics();
}

size_t OpenPortCount()
{
    return PortTable::instance().size();
}

} // namespace vx::player
