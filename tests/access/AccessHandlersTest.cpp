// What the status-event and reply callbacks change, driven directly (no SDK session).

#include "resources/StringIds.h"
#include "support/AccessFixture.h"


namespace vx::access {
namespace {

using vx::test::Text;

// The fixture's helpers (device, reply, event, queued, shownText) are keyed by the same handle
// numbers, so each reply or event reaches the device or request made with that handle.
class AccessHandlersTest : public vx::test::AccessFixture {};

TEST_F(AccessHandlersTest, CloudIdIsTakenOnlyForAWorkingDeviceWithoutOne)
{
    DevicePtr empty = device(7);
    DevicePtr known = device(8, "KNOWN");
    access->working().append(empty);
    access->working().append(known);
    const char* cloudReply = R"(<RESPONSE_PARAM><CLOUD ID="ABCD1234.xyz" /></RESPONSE_PARAM>)";
    // Both devices get the same reply. Only the one with no cloud ID takes it, and it keeps just
    // the part before the dot: "ABCD1234.xyz" becomes "ABCD1234".
    reply(7, 1026, cloudReply);
    reply(8, 1026, cloudReply);
    EXPECT_EQ(RecordText(*empty, empty->cloudId), "ABCD1234");
    EXPECT_EQ(shownText(empty, 1), QStringLiteral("ABCD1234"));
    EXPECT_EQ(RecordText(*known, known->cloudId), "KNOWN");
    EXPECT_EQ(shownText(known, 1), QStringLiteral("<none>"));
    // A reply without an ID leaves the cloud ID empty.
    DevicePtr none = device(9);
    access->working().append(none);
    reply(9, 1026, "<RESPONSE_PARAM />");
    EXPECT_EQ(shownText(none, 1), QStringLiteral("<none>"));
}

TEST_F(AccessHandlersTest, MediaReplyShowsTheDecodedTitleOfAWorkingDevice)
{
    DevicePtr d = device(11);
    access->working().append(d);
    // The title arrives encoded, and column 6 is expected to show the decoded text.
    reply(11, 500,
                R"(<MediaConfig><Video><Overlay><TitleOverlay Title="b4f3c3c5" /></Overlay></Video></MediaConfig>)");
    EXPECT_EQ(shownText(d, 6), QStringLiteral("大门"));
    // A reply that does not parse clears column 6 instead of keeping the previous title.
    reply(11, 500, "garbage");
    EXPECT_EQ(shownText(d, 6), QString());
}

TEST_F(AccessHandlersTest, VersionReplyAnswersTheRequestOfTheDevice)
{
    DevicePtr d = device(12);
    // A null device is refused with -1 and adds nothing, so exactly one request is queued.
    ASSERT_EQ(access->QueueVersionRequest(d, VersionKind::AfterSearch), 0);
    ASSERT_EQ(access->QueueVersionRequest(nullptr, VersionKind::AfterSearch), -1);
    VersionRequestPtr request = access->versionQueue().snapshot().front();
    // Handle 13 matches no queued request, which stays waiting.
    reply(13, 1012, R"(<RESPONSE_PARAM FileSystemVersion="V9" />)"); // other handle
    EXPECT_EQ(access->versionQueue().size(), 1u);
    // The matching reply removes the request, marks it Answered, and copies the version into the
    // request, the device record and column 4.
    reply(12, 1012, R"(<RESPONSE_PARAM FileSystemVersion="V5.6.2" FileSystemIdentify="HI3516" />)");
    EXPECT_EQ(access->versionQueue().size(), 0u);
    EXPECT_EQ(request->state.load(), VersionRequest::Answered);
    EXPECT_STREQ(request->version, "V5.6.2");
    EXPECT_EQ(RecordText(*d, d->currentVersion), "V5.6.2");
    EXPECT_EQ(RecordText(*d, d->fsIdentify), "HI3516");
    EXPECT_EQ(shownText(d, 4), QStringLiteral("V5.6.2"));
}

TEST_F(AccessHandlersTest, LoginOutcomesReachTheQueuedRequest)
{
    // With searchLogin set, the success below is expected to queue one version request of kind
    // AfterSearch.
    state.searchLogin.store(1);
    DevicePtr ok = device(0);
    ok->stage.store(DeviceStage::SearchLogin);
    LoginRequestPtr okRequest = queued(ok, 21);

    // Success sets outcome 1, settles the request, stores handle 21 on the device and leaves
    // column 4 empty.
    event(21, EventLoginSucceeded);
    EXPECT_EQ(okRequest->outcome.load(), 1);
    EXPECT_TRUE(okRequest->settled.load());
    EXPECT_EQ(ok->sessionHandle.load(), 21);
    EXPECT_EQ(ok->loginState.load(), LoginState::LoggedIn);
    EXPECT_EQ(shownText(ok, 3), Text(ids::LoginSucceeded));
    EXPECT_EQ(shownText(ok, 4), QString());
    ASSERT_EQ(access->versionQueue().size(), 1u);
    EXPECT_EQ(access->versionQueue().snapshot().front()->kind, VersionKind::AfterSearch);

    int handle = 22;
    // Each failure gets its own device and a handle counting up from 22. The request records
    // outcome -1 and the event itself, and the device still keeps that handle.
    for (int failure : LoginFailureEvents) {
        DevicePtr bad = device(0);
        LoginRequestPtr badRequest = queued(bad, handle);
        event(handle, failure);
        EXPECT_EQ(badRequest->outcome.load(), -1) << failure;
        EXPECT_EQ(badRequest->event.load(), failure);
        EXPECT_EQ(bad->loginState.load(), LoginState::Failed) << failure;
        EXPECT_EQ(bad->sessionHandle.load(), handle) << "a row keeps the handle of its failed login";
        EXPECT_EQ(shownText(bad, 3), Text(ids::LoginFailed));
        ++handle;
    }
    DevicePtr other = device(0);
    LoginRequestPtr otherRequest = queued(other, 40);
    // Because event 6 is not a login outcome, the request stays pending with outcome 0.
    event(40, 6); // other events are ignored
    EXPECT_EQ(otherRequest->outcome.load(), 0);
    EXPECT_EQ(access->logins().pendingCount(), 1u);
}

TEST_F(AccessHandlersTest, OutcomeBeforeTheHandleIsKnownIsAppliedOnceWhenTheAttemptReturns)
{
    // The success for handle 31 arrives before any request carries that handle. Queueing the
    // request afterwards applies it at once.
    event(31, EventLoginSucceeded);
    DevicePtr first = device(0);
    LoginRequestPtr request = queued(first, 31);
    EXPECT_EQ(request->outcome.load(), 1);
    EXPECT_EQ(first->sessionHandle.load(), 31);
    EXPECT_EQ(first->loginState.load(), LoginState::LoggedIn);
    // Taken once: another request whose attempt later returns the same handle waits for its own.
    DevicePtr second = device(0);
    LoginRequestPtr later = queued(second, 31);
    EXPECT_EQ(later->outcome.load(), 0);
    EXPECT_EQ(second->loginState.load(), LoginState::None);
}

} // namespace
} // namespace vx::access
