// What the status-event and reply callbacks change, driven directly (no SDK session).

#include "access/DeviceAccess.h"
#include "access/DeviceEvents.h"
#include "access/HeadlessWindowPort.h"
#include "device/DeviceRecord.h"
#include "platform/Clock.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace vx::access {
namespace {

// Expectations compare against the same resource text the handlers show, loaded by the same id, so
// they do not depend on the language of the string tables.
QString Text(uint32_t id) { return vx::res::LoadText(id); }

// Creates one QCoreApplication for the whole test process and never deletes it, so every test
// after the first reuses it.
void EnsureCoreApp()
{
    // QCoreApplication keeps references to argc and argv for its whole life, so both are static
    // and outlive the instance created below.
    static int argc = 1;
    static char name[] = "vexmund-access-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

class DeviceEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        vx::platform::SetTimeScale(0.01);
        // The handlers read flags from the shared state and post row updates through the headless
        // port, so tests change `state` before sending an event and read results back through
        // `port`.
        access = std::make_unique<DeviceAccess>(port, state);
        // Keeps only the latest text for each (device, column) pair: a later update to the same
        // cell overwrites an earlier one.
        port.rowUpdateHandler = [this](const RowUpdate& u) { shown[{u.device(), u.column()}] = u.text(); };
    }
    // Records are held by unique_ptr in `devices`, so their addresses stay valid while the vector
    // grows and until the test ends. The handle is stored as the session handle, so replies and
    // events carrying that number find this record.
    DeviceRecord* device(int handle, const char* cloudId = "")
    {
        devices.push_back(std::make_unique<DeviceRecord>());
        DeviceRecord* d = devices.back().get();
        d->sessionHandle.store(handle);
        SetRecordText(*d, d->cloudId, cloudId);
        return d;
    }
    QString shownText(DeviceRecord* d, int column)
    {
        // Delivers pending events first, so row updates that were posted rather than made directly
        // reach `shown` before it is read.
        QCoreApplication::processEvents();
        const auto it = shown.find({d, column});
        return it == shown.end() ? QStringLiteral("<none>") : it->second;
    }
    // Queues a login for the device, takes the newest request (the back of the snapshot) and
    // stores the handle the SDK would have returned, so a status event carrying that handle
    // matches this request.
    LoginRequestPtr queued(DeviceRecord* d, int handle)
    {
        access->QueueLogin(d);
        LoginRequestPtr r = access->loginQueue().snapshot().back();
        r->handle.store(handle);
        return r;
    }

    HeadlessWindowPort port;
    WindowState state;
    std::unique_ptr<DeviceAccess> access;
    std::vector<std::unique_ptr<DeviceRecord>> devices;
    std::map<std::pair<DeviceRecord*, int>, QString> shown;
};

// Only a device on the configRun list takes reply flags. Handle 6 is not on the list and handle 77
// belongs to no record, so both replies are dropped.
TEST_F(DeviceEventsTest, ConfigurationRepliesSetTheFlagOfTheRunDevice)
{
    DeviceRecord* a = device(5);
    DeviceRecord* outside = device(6);
    access->lists().configRun.append(a);
    HandleReply(*access, 5, 325, "");
    HandleReply(*access, 5, static_cast<int>(0x80000000u | 822), "");
    HandleReply(*access, 6, 325, ""); // not in the run list: dropped
    HandleReply(*access, 77, 555, "");
    // An accepted 325 sets flag 0 to 1, a refused 822 (bit 31 set) sets flag 16 to -1, and flag
    // 22, which no reply touched, stays 0.
    EXPECT_EQ(a->replyFlags[0].load(), 1);
    EXPECT_EQ(a->replyFlags[16].load(), -1);
    EXPECT_EQ(a->replyFlags[22].load(), 0);
    EXPECT_EQ(outside->replyFlags[0].load(), 0);
}

TEST_F(DeviceEventsTest, ClockAndRestoreRepliesReachTheirWaitLists)
{
    DeviceRecord* clock = device(3);
    DeviceRecord* restore = device(4);
    access->lists().timeSync.append(clock);
    access->lists().working.append(restore);
    HandleReply(*access, 3, static_cast<int>(0x80000000u | 1005), "");
    // A refused reply stores 2 and an accepted one stores 1. Each later reply overwrites the
    // earlier result, and a reply from unknown handle 9 leaves it unchanged.
    EXPECT_EQ(clock->timeSyncResult.load(), 2);
    HandleReply(*access, 3, 1005, "");
    EXPECT_EQ(clock->timeSyncResult.load(), 1);
    HandleReply(*access, 4, static_cast<int>(0x80000000u | 1096), "");
    EXPECT_EQ(restore->restoreState.load(), 2);
    HandleReply(*access, 4, 1096, "");
    EXPECT_EQ(restore->restoreState.load(), 1);
    HandleReply(*access, 9, 1005, "");
    EXPECT_EQ(clock->timeSyncResult.load(), 1);
}

TEST_F(DeviceEventsTest, CloudIdIsTakenOnlyForAWorkingDeviceWithoutOne)
{
    DeviceRecord* empty = device(7);
    DeviceRecord* known = device(8, "KNOWN");
    access->lists().working.append(empty);
    access->lists().working.append(known);
    const char* reply = R"(<RESPONSE_PARAM><CLOUD ID="ABCD1234.xyz" /></RESPONSE_PARAM>)";
    HandleReply(*access, 7, 1026, reply);
    HandleReply(*access, 8, 1026, reply);
    // The ID is cut at its dot before it is stored and shown in column 1. The record that already
    // had "KNOWN" keeps it and gets no row update.
    EXPECT_EQ(RecordText(*empty, empty->cloudId), "ABCD1234");
    EXPECT_EQ(shownText(empty, 1), QStringLiteral("ABCD1234"));
    EXPECT_EQ(RecordText(*known, known->cloudId), "KNOWN");
    EXPECT_EQ(shownText(known, 1), QStringLiteral("<none>"));
    // A reply without an ID leaves the cloud ID empty.
    DeviceRecord* none = device(9);
    access->lists().working.append(none);
    HandleReply(*access, 9, 1026, "<RESPONSE_PARAM />");
    EXPECT_EQ(shownText(none, 1), QStringLiteral("<none>"));
}

TEST_F(DeviceEventsTest, MediaReplyShowsTheDecodedTitleOfAWorkingDevice)
{
    DeviceRecord* d = device(11);
    access->lists().working.append(d);
    HandleReply(*access, 11, 500,
                R"(<MediaConfig><Video><Overlay><TitleOverlay Title="b4f3c3c5" /></Overlay></Video></MediaConfig>)");
    // The hex Title attribute is decoded and shown in column 6 of the working device.
    EXPECT_EQ(shownText(d, 6), QStringLiteral("大门"));
    HandleReply(*access, 11, 500, "garbage");
    // An unreadable reply still updates the cell, but with empty text, so the old title does not
    // stay visible.
    EXPECT_EQ(shownText(d, 6), QString());
}

TEST_F(DeviceEventsTest, VersionReplyAnswersTheRequestOfTheDevice)
{
    DeviceRecord* d = device(12);
    // A queued request returns 0; a null device is refused with -1 and nothing is queued.
    ASSERT_EQ(access->QueueVersionRequest(d, VersionKind::AfterSearch), 0);
    ASSERT_EQ(access->QueueVersionRequest(nullptr, VersionKind::AfterSearch), -1);
    VersionRequestPtr request = access->versionQueue().snapshot().front();
    // The reply comes from a different handle, so the request stays queued.
    HandleReply(*access, 13, 1012, R"(<RESPONSE_PARAM FileSystemVersion="V9" />)"); // other handle
    EXPECT_EQ(access->versionQueue().size(), 1u);
    // The matching reply removes the request, marks it Answered and copies the version into it,
    // into the record, and into column 4. It also stores FileSystemIdentify in the record.
    HandleReply(*access, 12, 1012, R"(<RESPONSE_PARAM FileSystemVersion="V5.6.2" FileSystemIdentify="HI3516" />)");
    EXPECT_EQ(access->versionQueue().size(), 0u);
    EXPECT_EQ(request->state.load(), VersionRequest::Answered);
    EXPECT_STREQ(request->version, "V5.6.2");
    EXPECT_EQ(RecordText(*d, d->currentVersion), "V5.6.2");
    EXPECT_EQ(RecordText(*d, d->fsIdentify), "HI3516");
    EXPECT_EQ(shownText(d, 4), QStringLiteral("V5.6.2"));
}

TEST_F(DeviceEventsTest, ImageTestModeRoutesVersionsToItsOwnList)
{
    // In image-test mode, replies go to devices on the imageTest list rather than the working
    // list.
    state.imageTestMode.store(1);
    DeviceRecord* d = device(14);
    access->lists().imageTest.append(d);
    HandleReply(*access, 14, 1012, R"(<RESPONSE_PARAM FileSystemVersion="V7" />)");
    EXPECT_EQ(RecordText(*d, d->currentVersion), "V7");
    HandleStatusEvent(*access, 14, EventLoginSucceeded);
    EXPECT_EQ(d->loginState.load(), 1);
    // Failures are ignored in this mode.
    DeviceRecord* q = device(0);
    // Handle 0 on the record means only the queued request holds handle 15, so the bad-password
    // event can match nothing but the request.
    LoginRequestPtr r = queued(q, 15);
    HandleStatusEvent(*access, 15, EventLoginBadPassword);
    EXPECT_EQ(r->outcome.load(), 0);
}

TEST_F(DeviceEventsTest, LoginOutcomesReachTheQueuedRequestAndTheRunList)
{
    state.searchLogin.store(1);
    DeviceRecord* ok = device(0);
    ok->stage.store(4);
    LoginRequestPtr okRequest = queued(ok, 21);
    DeviceRecord* bad = device(0);
    LoginRequestPtr badRequest = queued(bad, 22);
    DeviceRecord* run = device(22);
    access->lists().configRun.append(run);

    HandleStatusEvent(*access, 21, EventLoginSucceeded);
    // With searchLogin set, a success gives the request outcome 1 and the record session handle
    // 21. It shows the success text in column 3, clears column 4 and queues one AfterSearch
    // version request.
    EXPECT_EQ(okRequest->outcome.load(), 1);
    EXPECT_EQ(ok->sessionHandle.load(), 21);
    EXPECT_EQ(shownText(ok, 3), Text(ids::LoginSucceeded));
    EXPECT_EQ(shownText(ok, 4), QString());
    ASSERT_EQ(access->versionQueue().size(), 1u);
    EXPECT_EQ(access->versionQueue().snapshot().front()->kind, VersionKind::AfterSearch);

    for (int event : {EventLoginUnreachable, EventLoginBadPassword, EventLoginDenied}) {
        // The outcome is reset before each event, so each of the three failure events must set -1
        // on its own. The run-list record with session handle 22 gets loginState -1 from the same
        // event.
        badRequest->outcome.store(0);
        HandleStatusEvent(*access, 22, event);
        EXPECT_EQ(badRequest->outcome.load(), -1) << event;
        EXPECT_EQ(shownText(bad, 3), Text(ids::LoginFailed));
        EXPECT_EQ(run->loginState.load(), -1);
    }
    // Event 6 is none of the handled kinds and changes nothing.
    HandleStatusEvent(*access, 22, 6); // other events are ignored
    EXPECT_EQ(run->loginState.load(), -1);
}

TEST_F(DeviceEventsTest, OutcomeBeforeTheHandleIsKnownIsKeptForItsRequest)
{
    // A success for handle 31 arrives before any request holds that handle, so it is kept aside as
    // an early outcome.
    HandleStatusEvent(*access, 31, EventLoginSucceeded);
    // The queue lock is held here because the *Locked method is called under it.
    std::lock_guard guard(access->loginQueue().lock());
    // An early outcome is handed out once: the second take finds nothing and returns 0.
    EXPECT_EQ(access->loginQueue().takeEarlyOutcomeLocked(31), 1);
    EXPECT_EQ(access->loginQueue().takeEarlyOutcomeLocked(31), 0);
}

TEST_F(DeviceEventsTest, TransferEventsOfAnUploadShowTheUploadTypeText)
{
    const struct {
        int event;
        int uploadType;
        uint32_t text;
        int ok;
    } cases[] = {{EventTransferFinished, 1, ids::UploadAudioSucceeded, 1},
                 {EventTransferFinished, 0, ids::UploadConfigSucceeded, 1},
                 {EventTransferFailed, 1, ids::UploadAudioFailed, 0},
                 {EventTransferFailed, 0, ids::UploadConfigFailed, 0}};
    for (const auto& c : cases) {
        DeviceRecord* d = device(40);
        // uploadKind 2 marks the record as an upload. uploadOk is seeded with 7 so each case
        // proves the handler overwrote it with 1 or 0.
        d->uploadKind.store(2);
        d->uploadOk.store(7);
        // Earlier cases left records with the same handle 40. Clearing the transfer list means
        // only this case's record can match.
        access->lists().transfer.clear();
        access->lists().transfer.append(d);
        // uploadTypeIndex picks the text: 1 gives the audio text and 0 the config text, each in
        // its success or failure form.
        state.uploadTypeIndex.store(c.uploadType);
        HandleStatusEvent(*access, 40, c.event);
        EXPECT_EQ(d->uploadOk.load(), c.ok);
        EXPECT_EQ(shownText(d, 3), Text(c.text));
    }
}

} // namespace
} // namespace vx::access
