#pragma once
// The login thread: works off the login queue. Each pass copies the queue, moves finished
// outcomes into the device records, ends requests past their timeout, and makes a login
// attempt for every request without a handle (a restarting device, stage 3, only from 15 s
// after its request was first seen). Runs until the access layer stops.

#include "access/LoginQueue.h"

#include <stop_token>
#include <thread>

namespace vx::access {

class DeviceAccess;

class LoginThread final {
public:
    static constexpr uint32_t PassPauseMs = 100;
    static constexpr uint32_t IdlePauseMs = 300;
    static constexpr uint32_t RebootFirstAttemptMs = 15000;

    explicit LoginThread(DeviceAccess& access);
    ~LoginThread();
    void start();
    // Requests the stop and joins; the thread's waits all end on the request.
    void stop();

    // One pass over the queue (the thread's body calls it; tests may drive it directly).
    void pass(std::stop_token stop);

private:
    void run(std::stop_token stop);
    void attempt(const LoginRequestPtr& request);
    void finish(const LoginRequestPtr& request, int loginState, bool storeHandle);

    DeviceAccess& m_access;
    std::jthread m_thread;
};

} // namespace vx::access
