// While the image test runs, its own devices take the login successes and version replies of
// their sessions, and login failures are ignored; otherwise the access layer has them.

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
    std::unique_ptr<ImageTestDevices> imageTest;
};

TEST_F(ImageTestDevicesTest, ImageTestModeRoutesVersionsAndLoginsToItsOwnList)
{
    state.imageTestMode.store(1);
    DevicePtr d = device(14);
    imageTest->devices().append(d);
    reply(14, 1012, R"(<RESPONSE_PARAM FileSystemVersion="V7" />)");
    EXPECT_EQ(RecordText(*d, d->currentVersion), "V7");
    event(14, vx::access::EventLoginSucceeded);
    EXPECT_EQ(d->loginState.load(), LoginState::LoggedIn);
    // Failures are ignored in this mode.
    vx::access::LoginRequestPtr r = queued(device(0), 15);
    event(15, vx::access::EventLoginBadPassword);
    EXPECT_EQ(r->outcome.load(), 0);

    // Outside the image test the access layer handles them.
    state.imageTestMode.store(0);
    event(15, vx::access::EventLoginBadPassword);
    EXPECT_EQ(r->outcome.load(), -1);
    DevicePtr other = device(16);
    imageTest->devices().append(other);
    reply(16, 1012, R"(<RESPONSE_PARAM FileSystemVersion="V8" />)");
    EXPECT_EQ(RecordText(*other, other->currentVersion), "");
}

TEST_F(ImageTestDevicesTest, ALoginSuccessReportedBeforeTheHandleWasStoredIsNotLost)
{
    state.imageTestMode.store(1);
    auto d = std::make_shared<DeviceRecord>();
    imageTest->devices().append(d);
    // The SDK reports the success while IP_NET_DVR_Login has not yet returned handle 21.
    event(21, vx::access::EventLoginSucceeded);
    EXPECT_EQ(d->loginState.load(), LoginState::None);
    imageTest->storeSession(d, 21);
    EXPECT_EQ(d->sessionHandle.load(), 21);
    EXPECT_EQ(d->loginState.load(), LoginState::LoggedIn);
    // Taken once: another record given the same handle later is not marked by it.
    auto other = std::make_shared<DeviceRecord>();
    imageTest->devices().append(other);
    imageTest->storeSession(other, 21);
    EXPECT_EQ(other->loginState.load(), LoginState::None);
}

} // namespace
} // namespace vx::video
