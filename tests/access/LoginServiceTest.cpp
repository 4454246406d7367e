// The login service's bookkeeping, driven step by step (its threads do not run here): outcomes
// meet their requests whichever comes first, direct logins end on their attempt's refusal or
// their time-out, a cancelled login keeps nothing, and waits end on what they wait for.

#include "access/LoginService.h"
#include "platform/Clock.h"
#include "support/AccessFixture.h"

#include <chrono>
#include <thread>

namespace vx::access {
namespace {

// The service's threads do not run here, so each step is driven by calling attemptReturned, event
// and pass directly.
class LoginServiceTest : public vx::test::AccessFixture {
protected:
    LoginService& logins() { return access->logins(); }
    // Starts a Direct login with the given time-out (1500 by default). The callback records every
    // request it settles, so tests can check that the asker is told exactly once.
    LoginRequestPtr direct(const DevicePtr& d, uint32_t timeoutMs = 1500)
    {
        return logins().login(d, LoginKind::Direct, timeoutMs, [this](const LoginRequestPtr& r) { settled.push_back(r); });
    }
    std::vector<LoginRequestPtr> settled;
};

TEST_F(LoginServiceTest, AnOutcomeMeetsItsRequestWhicheverArrivesFirst)
{
    struct Case {
        const char* what;
        bool eventFirst;
        int event;
        int32_t outcome;
        LoginState state;
    };
    const Case cases[] = {
        {"success after the handle", false, EventLoginSucceeded, LoginRequest::LoggedIn, LoginState::LoggedIn},
        {"success before the handle", true, EventLoginSucceeded, LoginRequest::LoggedIn, LoginState::LoggedIn},
        {"denied after the handle", false, EventLoginDenied, LoginRequest::Failed, LoginState::Failed},
        {"bad password before the handle", true, EventLoginBadPassword, LoginRequest::Failed, LoginState::Failed},
        {"unreachable after the handle", false, EventLoginUnreachable, LoginRequest::Failed, LoginState::Failed},
    };
    // Each case uses its own handle (100, 101, …), so a late event from an earlier case cannot
    // match a later request.
    int handle = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settled.clear();
        DevicePtr d = device(0);
        LoginRequestPtr r = direct(d);
        // When the event comes first, no request holds the handle yet. The service must keep the
        // outcome and apply it when attemptReturned assigns that handle.
        if (c.eventFirst)
            event(handle, c.event);
        logins().attemptReturned(r, handle);
        if (!c.eventFirst)
            event(handle, c.event);
        EXPECT_EQ(r->outcome.load(), c.outcome);
        EXPECT_EQ(r->event.load(), c.event);
        EXPECT_TRUE(r->settled.load());
        EXPECT_EQ(d->loginState.load(), c.state);
        // Only a successful login leaves the handle on the record; a failure leaves session handle
        // 0.
        EXPECT_EQ(d->sessionHandle.load(), c.outcome == LoginRequest::LoggedIn ? handle : 0);
        ASSERT_EQ(settled.size(), 1u) << "the asker is told once";
        EXPECT_EQ(settled.front(), r);
        // A second event of the same handle changes nothing.
        event(handle, EventLoginUnreachable);
        EXPECT_EQ(r->outcome.load(), c.outcome);
        EXPECT_EQ(settled.size(), 1u);
        ++handle;
    }
    // Every request above was settled, so none is still pending.
    EXPECT_EQ(logins().pendingCount(), 0u);
}

TEST_F(LoginServiceTest, AnOutcomeEndsOnlyItsOwnRequestAmongMany)
{
    std::vector<DevicePtr> devices;
    std::vector<LoginRequestPtr> requests;
    for (int handle = 1; handle <= 4; ++handle) {
        devices.push_back(device(0));
        requests.push_back(direct(devices.back()));
        // Handles 1 to 4 are assigned, but only handles 2 and 1 get an event below.
        logins().attemptReturned(requests.back(), handle);
    }
    event(2, EventLoginSucceeded);
    event(1, EventLoginDenied);
    const int32_t expected[] = {LoginRequest::Failed, LoginRequest::LoggedIn, LoginRequest::Pending, LoginRequest::Pending};
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i]->outcome.load(), expected[i]) << "request " << i + 1;
    EXPECT_EQ(devices[1]->sessionHandle.load(), 2);
    EXPECT_EQ(devices[2]->loginState.load(), LoginState::None);
    // Requests 3 and 4 are still pending.
    EXPECT_EQ(logins().pendingCount(), 2u);
}

TEST_F(LoginServiceTest, ADirectLoginEndsOnARefusedAttemptOrItsTimeOut)
{
    DevicePtr absent = device(0);
    LoginRequestPtr refused = direct(absent);
    // A negative handle means the attempt itself was refused, and a Direct login fails at once on
    // that.
    logins().attemptReturned(refused, -3);
    EXPECT_EQ(refused->outcome.load(), LoginRequest::Failed);
    EXPECT_EQ(absent->loginState.load(), LoginState::Failed);

    DevicePtr silent = device(0);
    LoginRequestPtr waiting = direct(silent, 100);
    // The time-out is not checked before the attempt has returned, so this pass leaves the request
    // Pending.
    logins().pass();
    EXPECT_EQ(waiting->outcome.load(), LoginRequest::Pending) << "no time-out before the attempt returned";
    logins().attemptReturned(waiting, 7);
    // The wait is 200 in clock units, converted to wall time by ToWallDuration. That is past the
    // 100 time-out, so the next pass expires the request.
    std::this_thread::sleep_for(std::chrono::nanoseconds(vx::platform::ToWallDuration(200)));
    logins().pass();
    EXPECT_EQ(waiting->outcome.load(), LoginRequest::TimedOut);
    EXPECT_EQ(silent->loginState.load(), LoginState::Failed);
    EXPECT_EQ(silent->sessionHandle.load(), 0);
    // The camera's late answer finds no request.
    event(7, EventLoginSucceeded);
    EXPECT_EQ(silent->loginState.load(), LoginState::Failed);
}

TEST_F(LoginServiceTest, ARowLoginIsAttemptedAgainWhileTheCameraCannotBeReached)
{
    DevicePtr d = device(0);
    LoginRequestPtr r = access->LogInRow(d);
    // Unlike a Direct login, a row login that cannot reach its camera stays Pending, with
    // attempted set.
    logins().attemptReturned(r, -3);
    EXPECT_EQ(r->outcome.load(), LoginRequest::Pending);
    EXPECT_TRUE(r->attempted.load());
    logins().pass(); // queues the next attempt
    logins().attemptReturned(r, 12);
    event(12, EventLoginSucceeded);
    EXPECT_EQ(r->outcome.load(), LoginRequest::LoggedIn);
    EXPECT_EQ(d->sessionHandle.load(), 12);
}

TEST_F(LoginServiceTest, ACancelledLoginKeepsNothingAndTellsItsAskerOnce)
{
    DevicePtr d = device(0);
    LoginRequestPtr r = direct(d);
    // Cancelling settles the request as Cancelled and calls the asker's callback.
    logins().cancel(r);
    EXPECT_EQ(r->outcome.load(), LoginRequest::Cancelled);
    EXPECT_TRUE(r->settled.load());
    ASSERT_EQ(settled.size(), 1u);
    // The attempt under way returns afterwards, and its camera answers: the record stays as it was.
    logins().attemptReturned(r, 44);
    event(44, EventLoginSucceeded);
    // After cancellation, the returned handle and the camera's success are ignored, so the record
    // keeps handle 0 and state None.
    EXPECT_EQ(d->sessionHandle.load(), 0);
    EXPECT_EQ(d->loginState.load(), LoginState::None);
    // A second cancel does not call the callback again.
    logins().cancel(r);
    EXPECT_EQ(settled.size(), 1u);

    // Forgetting the table's records cancels the rows' logins only.
    LoginRequestPtr row = access->LogInRow(device(0));
    LoginRequestPtr own = direct(device(0));
    // Only the row login is cancelled; the Direct login stays pending.
    access->forgetTableRecords();
    EXPECT_EQ(row->outcome.load(), LoginRequest::Cancelled);
    EXPECT_EQ(own->outcome.load(), LoginRequest::Pending);
    EXPECT_EQ(logins().pendingCount(), 1u);
}

TEST_F(LoginServiceTest, AWaitEndsOnWhatItWaitsForOnItsTimeOutOrOnTheStop)
{
    DevicePtr d = device(0);
    LoginRequestPtr r = direct(d);
    // Wait returns false when its condition does not hold within the time-out, here 10.
    EXPECT_FALSE(logins().wait(r, LoginService::Until::Attempted, 10));
    std::stop_source stop;
    stop.request_stop();
    // A stop that has already been requested ends the wait with false at once, despite the 100000
    // time-out.
    EXPECT_FALSE(logins().wait(r, LoginService::Until::Settled, 100000, stop.get_token()));
    logins().attemptReturned(r, 5);
    // Attempted becomes true once the attempt has returned, while Settled stays false until the
    // login event arrives.
    EXPECT_TRUE(logins().wait(r, LoginService::Until::Attempted, 10));
    EXPECT_FALSE(logins().wait(r, LoginService::Until::Settled, 10));
    event(5, EventLoginSucceeded);
    EXPECT_TRUE(logins().wait(r, LoginService::Until::Settled, 10));
    // A null request is never waited on; wait returns false.
    EXPECT_FALSE(logins().wait(nullptr, LoginService::Until::Settled, 10));
}

} // namespace
} // namespace vx::access
