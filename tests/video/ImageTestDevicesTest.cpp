// The image test's own devices: their logins go through the login service (no row texts), a
// success asks for the version, and while the image test runs the version replies of their
// sessions fill their records; otherwise the access layer has those replies.

#include "video/ImageTestDevices.h"
#include "support/AccessFixture.h"

namespace vx::video {
namespace {

class ImageTestDevicesTest : public vx::test::AccessFixture {
protected:
    void SetUp() override
    {
        AccessFixture::SetUp();
        imageTest = std::make_unique<ImageTestDevices>(*access);
    }
    // Starts the image test's login of `d`; the attempt is made to return `handle`.
    vx::access::LoginRequestPtr logIn(const DevicePtr& d, int handle, bool returned = true)
    {
        imageTest->devices().append(d);
        imageTest->logIn(d);
        vx::access::LoginRequestPtr request = access->logins().pending().back();
        if (returned)
            access->logins().attemptReturned(request, handle);
        return request;
    }
    std::unique_ptr<ImageTestDevices> imageTest;
};

TEST_F(ImageTestDevicesTest, ImageTestModeRoutesVersionsToItsOwnListAndLoginsNeverTouchTheRows)
{
    state.imageTestMode.store(1);
    DevicePtr d = device(0);
    logIn(d, 14);
    event(14, vx::access::EventLoginSucceeded);
    EXPECT_EQ(d->loginState.load(), LoginState::LoggedIn);
    EXPECT_EQ(d->sessionHandle.load(), 14);
    reply(14, 1012, R"(<RESPONSE_PARAM FileSystemVersion="V7" />)");
    EXPECT_EQ(RecordText(*d, d->currentVersion), "V7");

    DevicePtr refused = device(0);
    vx::access::LoginRequestPtr r = logIn(refused, 15);
    event(15, vx::access::EventLoginBadPassword);
    EXPECT_EQ(r->outcome.load(), vx::access::LoginRequest::Failed);
    EXPECT_EQ(refused->sessionHandle.load(), 0);
    EXPECT_EQ(shownText(refused, vx::access::StatusColumn), QStringLiteral("<none>")) << "no row text";

    // Outside the image test the access layer has the version replies.
    state.imageTestMode.store(0);
    DevicePtr other = device(16);
    imageTest->devices().append(other);
    reply(16, 1012, R"(<RESPONSE_PARAM FileSystemVersion="V8" />)");
    EXPECT_EQ(RecordText(*other, other->currentVersion), "");
}

TEST_F(ImageTestDevicesTest, ALoginSuccessReportedBeforeTheHandleWasStoredIsNotLost)
{
    state.imageTestMode.store(1);
    auto d = std::make_shared<DeviceRecord>();
    vx::access::LoginRequestPtr request = logIn(d, 0, false);
    // The SDK reports the success while IP_NET_DVR_Login has not yet returned handle 21.
    event(21, vx::access::EventLoginSucceeded);
    EXPECT_EQ(d->loginState.load(), LoginState::None);
    access->logins().attemptReturned(request, 21);
    EXPECT_EQ(d->sessionHandle.load(), 21);
    EXPECT_EQ(d->loginState.load(), LoginState::LoggedIn);
    // Taken once: another record given the same handle later is not marked by it.
    auto other = std::make_shared<DeviceRecord>();
    logIn(other, 21);
    EXPECT_EQ(other->loginState.load(), LoginState::None);
}

TEST_F(ImageTestDevicesTest, LoginsWithoutAnOutcomeAreCancelledAtTheHandOver)
{
    state.imageTestMode.store(1);
    DevicePtr silent = device(0);
    DevicePtr unattempted = device(0);
    vx::access::LoginRequestPtr waiting = logIn(silent, 31);
    vx::access::LoginRequestPtr queuedOnly = logIn(unattempted, 0, false);
    imageTest->cancelLogins();
    EXPECT_EQ(waiting->outcome.load(), vx::access::LoginRequest::Cancelled);
    EXPECT_EQ(queuedOnly->outcome.load(), vx::access::LoginRequest::Cancelled);
    EXPECT_EQ(access->logins().pendingCount(), 0u);
    // A late success of the cancelled session changes nothing.
    event(31, vx::access::EventLoginSucceeded);
    EXPECT_EQ(silent->loginState.load(), LoginState::None);
    EXPECT_EQ(silent->sessionHandle.load(), 0);
}

} // namespace
} // namespace vx::video
