/*
 * Pairs each read request with the reply that answers it. send registers a shared Waiter in the
 * deque before the request goes out. await blocks on that waiter's own condition variable until it
 * is done, the deadline passes or stop is requested, then removes it. deliver, on a reply
 * callback, fills the oldest unanswered waiter with the same handle and code. One mutex guards the
 * deque and every waiter's fields, and read is send followed by await.
 */
#include "access/ReadBack.h"

#include "platform/Clock.h"
#include "sdk/netsdk/NetSdk.h"

#include <algorithm>
#include <chrono>

namespace vx::access {

ReadAnswer ReadBackBox::read(int handle, int code, uint32_t nominalMs, std::stop_token stop)
{
    return await(send(handle, code, nominalMs), stop);
}

ReadBackBox::Ticket ReadBackBox::send(int handle, int code, uint32_t nominalMs)
{
    Ticket ticket;
    ticket.m_waiter = std::make_shared<Waiter>();
    ticket.m_waiter->handle = handle;
    ticket.m_waiter->code = code;
    {
        std::lock_guard guard(m_lock);
        m_waiters.push_back(ticket.m_waiter);
    }
    // Registered before the request leaves, so a quick reply finds its waiter.
    ticket.m_sent = handle > 0 && IP_NET_DVR_GetDVRConfig(handle, code, 0, nullptr, 0, nullptr) == 0;
    // The deadline is taken after the request has left, so the wait is measured from the send.
    ticket.m_deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(vx::platform::ScaledIntervalMs(static_cast<int>(nominalMs)));
    return ticket;
}

ReadAnswer ReadBackBox::await(const Ticket& ticket, std::stop_token stop)
{
    const std::shared_ptr<Waiter>& waiter = ticket.m_waiter;
    if (!waiter)
        return {};
    std::unique_lock guard(m_lock);
    if (ticket.m_sent)
        waiter->answered.wait_until(guard, stop, ticket.m_deadline, [&] { return waiter->done; });
    // The waiter is removed on every path, answered or not, so the deque does not keep waiters of
    // finished reads.
    m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), waiter), m_waiters.end());
    return waiter->answer;
}

bool ReadBackBox::deliver(int handle, int command, bool refused, const char* text)
{
    std::shared_ptr<Waiter> waiter; // kept alive for the wake below
    {
        std::lock_guard guard(m_lock);
        // The search runs from the front and skips done waiters, so two reads of one code on one
        // session each take one reply, oldest first.
        const auto it = std::find_if(m_waiters.begin(), m_waiters.end(), [&](const std::shared_ptr<Waiter>& w) {
            return !w->done && w->handle == handle && w->code == command;
        });
        if (it == m_waiters.end())
            return false;
        waiter = *it;
        waiter->done = true;
        waiter->answer.answered = true;
        waiter->answer.refused = refused;
        waiter->answer.text = text ? text : "";
    }
    // Notifies after the lock is released; the local shared_ptr keeps the waiter alive even if
    // await has already erased it.
    waiter->answered.notify_all();
    return true;
}

} // namespace vx::access
