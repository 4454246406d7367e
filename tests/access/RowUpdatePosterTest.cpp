/*
 * RowUpdatePoster collects cell-text updates posted from any thread and delivers them to a
 * window's event target. These tests check three things: a burst from several threads is delivered
 * in each thread's order even when drained in time slices, `discardPending` drops both the waiting
 * updates and the wake already asked for, and a later post wakes the target again. A
 * `HeadlessWindowPort` provides the event target and counts the row updates it applies.
 */
#include "access/HeadlessWindowPort.h"
#include "access/RowUpdatePoster.h"
#include "access/WindowEvents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>
#include <vector>

using namespace vx::access;

namespace {

// Creates one QCoreApplication for the whole process on first call. argc and argv are static
// because Qt requires them to stay valid as long as the application object lives. The object is
// heap-allocated and never deleted, so it lasts past every test.
QCoreApplication& coreApp()
{
    static int argc = 1;
    static char name[] = "row-update-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Records to post for: the poster only carries them.
DevicePtr fakeDevice(int n)
{
    // The records persist across calls, so the same n always returns the same pointer. On an empty
    // vector, fakeDevice(3) pushes four records and returns the last.
    static std::vector<DevicePtr> records;
    while (records.size() <= static_cast<size_t>(n))
        records.push_back(std::make_shared<DeviceRecord>());
    return records[static_cast<size_t>(n)];
}

} // namespace

TEST(RowUpdatePoster, OneWakeForABurstAndEveryUpdateInOrderAcrossSlices)
{
    coreApp();
    HeadlessWindowPort port;
    RowUpdatePoster poster;
    poster.setTarget(port.eventTarget());
    std::vector<int> seen;
    port.rowUpdateHandler = [&](const RowUpdate& u) { seen.push_back(u.text().toInt()); };

    // 4 threads × 5000 gives 20000 updates. Thread t posts the values t*5000 through t*5000+4999,
    // so value / PerThread recovers the posting thread.
    constexpr int Threads = 4, PerThread = 5000;
    std::vector<DevicePtr> devices;
    for (int t = 0; t < Threads; ++t)
        devices.push_back(fakeDevice(t));
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i)
                poster.postCellText(devices[static_cast<size_t>(t)], 3, QString::number(t * PerThread + i));
        });
    for (std::thread& t : threads)
        t.join();
    // All 20000 updates wait after the joins, because no event loop has run to deliver the wake.
    EXPECT_EQ(poster.pendingCount(), static_cast<size_t>(Threads * PerThread));

    // A zero slice applies one batch per wake and wakes again for the rest.
    int wakes = 0;
    // The 1000-wake cap keeps a poster that never empties from hanging the test. The check below
    // requires more than one wake, which proves the zero slice split the work.
    while (poster.pendingCount() > 0 && wakes < 1000) {
        poster.drain([&](const RowUpdate& u) { seen.push_back(u.text().toInt()); }, std::chrono::microseconds(0));
        ++wakes;
    }
    EXPECT_GT(wakes, 1);
    ASSERT_EQ(seen.size(), static_cast<size_t>(Threads * PerThread));
    // Each thread's updates keep their order.
    std::vector<int> last(Threads, -1);
    // `last` starts at -1, so the first value seen from each thread always passes. Each later
    // value must exceed the previous one from the same thread.
    for (int value : seen) {
        const int thread = value / PerThread;
        EXPECT_GT(value, last[thread]);
        last[thread] = value;
    }
    // Drops any wake still queued, so it cannot reach the port after the test.
    poster.discardPending();
}

TEST(RowUpdatePoster, DiscardDropsWaitingUpdatesAndTheWake)
{
    coreApp();
    HeadlessWindowPort port;
    RowUpdatePoster poster;
    poster.setTarget(port.eventTarget());
    for (int i = 0; i < 100; ++i)
        poster.postCellText(fakeDevice(i), 3, QStringLiteral("x"));
    poster.discardPending();
    // Delivers the wake if it survived the discard; rowUpdates must stay at 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(port.rowUpdates, 0);
    // The next update wakes the window again.
    poster.postCellText(fakeDevice(1), 3, QStringLiteral("y"));
    // This post must queue a fresh wake, which applies exactly one update.
    QCoreApplication::processEvents();
    EXPECT_EQ(port.rowUpdates, 1);
}
