#pragma once
// The grid: up to 250 cameras at once, full screen, in an n × n grid of cells. Each device
// with a session plays its main or sub stream into its cell; the grid never logs in, so a
// device without a session stays black (with its frame). Closing stops every stream (stream,
// then port) before the cells go. Escape closes it.

#include "device/DeviceRecord.h"
#include "video/OnvifStreamStarts.h"
#include "video/StreamOwner.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace vx::video {

class CStaWnd;

class CMULPLay final : public QDialog {
public:
    // `devices`: only the first 250 are used, in their order.
    CMULPLay(const std::vector<DevicePtr>& devices, bool mainStream, QWidget* parent = nullptr);
    ~CMULPLay() override;

    int side() const { return m_side; }
    const std::vector<CStaWnd*>& cells() const { return m_cells; }
    int deviceCount() const { return static_cast<int>(m_entries.size()); }
    // The stream owner of device k (tests).
    const StreamOwner& owner(int k) const { return m_entries[static_cast<size_t>(k)]->owner; }

    void done(int result) override;

private:
    struct Entry {
        DevicePtr device;
        CStaWnd* cell = nullptr;
        StreamOwner owner;
    };
    void stopStreams();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<CStaWnd*> m_cells;
    int m_side = 1;
    // Stopped (joined) before the entries' owners go.
    OnvifStreamStarts m_onvifStarts;
};

} // namespace vx::video
