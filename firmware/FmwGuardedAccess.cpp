#include "firmware/FmwGuardedAccess.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace vx::firmware {
namespace {

struct Guard {
    sigjmp_buf jump;
    const char* begin;
    const char* end;
};

// The guard of the calling thread while its work runs; read by the handler, which runs on the
// thread that touched the memory (SIGBUS of a fault is delivered to the faulting thread).
thread_local Guard* t_guard = nullptr;

struct sigaction g_previous {};
bool g_installed = false;

void OnBusError(int signal, siginfo_t* info, void* context)
{
    Guard* guard = t_guard;
    const char* address = static_cast<const char*>(info->si_addr);
    if (guard && address >= guard->begin && address < guard->end) {
        t_guard = nullptr;
        siglongjmp(guard->jump, 1);
    }
    if (g_previous.sa_flags & SA_SIGINFO) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    // The default action: with it back in place the faulting access runs again and ends the
    // process exactly as it would have without the guard.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
}

bool InstallOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = &OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        g_installed = sigaction(SIGBUS, &action, &g_previous) == 0;
    });
    return g_installed;
}

} // namespace

GuardedRun RunGuardedAccess(const void* begin, size_t size, GuardedWork work, void* context)
{
    if (!InstallOnce())
        return GuardedRun::Unguarded;
    Guard guard;
    guard.begin = static_cast<const char*>(begin);
    guard.end = guard.begin + size;
    // Saves the signal mask, so that leaving the handler by the jump unblocks SIGBUS again.
    if (sigsetjmp(guard.jump, 1) != 0)
        return GuardedRun::Faulted;
    t_guard = &guard;
    work(context);
    t_guard = nullptr;
    return GuardedRun::Completed;
}

} // namespace vx::firmware
