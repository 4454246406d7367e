/*
 * Shows up to MaxGridDevices cameras in a square grid of CStaWnd cells. The constructor gives the
 * devices, in order, to the cells in creation order, and any leftover cells stay black. Each
 * entry's StreamOwner plays into its own cell: ONVIF devices start through m_onvifStarts, and
 * other devices start directly. stopStreams runs from both done() and the destructor.
 */
#include "video/ui/CMULPLay.h"

#include "video/GridLayout.h"
#include "video/PortNumbers.h"
#include "video/ui/CStaWnd.h"

#include <QGuiApplication>
#include <QScreen>

namespace vx::video {

CMULPLay::CMULPLay(const std::vector<DevicePtr>& devices, bool mainStream, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 1280, 720));

    // Devices past the cap are dropped, and the devices kept stay in their given order.
    const size_t count = std::min(devices.size(), static_cast<size_t>(MaxGridDevices));
    for (size_t k = 0; k < count; ++k) {
        m_entries.push_back(std::make_unique<Entry>());
        m_entries.back()->device = devices[k];
    }
    m_side = GridSide(static_cast<int>(count));
    const QRect client(0, 0, width(), height());
    for (int i = 0; i < m_side; ++i)
        for (int j = 0; j < m_side; ++j) {
            auto* cell = new CStaWnd(this);
            cell->setGeometry(GridCell(client, m_side, i, j));
            // k is the number of cells made so far, so device k goes to the k-th cell created.
            const size_t k = m_cells.size();
            if (k < m_entries.size()) {
                cell->setDevice(m_entries[k]->device);
                m_entries[k]->cell = cell;
            }
            cell->show();
            m_cells.push_back(cell);
        }
    const StreamKind kind = mainStream ? StreamKind::Main : StreamKind::Sub;
    std::vector<OnvifStart> onvif;
    for (const auto& entry : m_entries) {
        const DeviceRecord& d = *entry->device;
        // This relies on GridSide giving at least one cell per entry, since entry->cell is
        // dereferenced here.
        entry->owner.target = entry->cell->target();
        entry->owner.allocatePort = NextGridPort;
        if (d.transport.load() == Transport::Onvif) {
            if (IsPlayableOnvif(d))
                onvif.push_back({entry->device, &entry->owner});
            // An ONVIF device never takes the direct path, even when it is not playable.
            continue;
        }
        // The grid never logs in, so a device starts only with a positive session handle and a
        // positive login state.
        if (d.sessionHandle.load() <= 0 || static_cast<int>(d.loginState.load()) <= 0)
            continue;
        StartStream(entry->owner, d, kind);
    }
    // Their addresses are asked off this thread; each cell plays when its camera answered.
    m_onvifStarts.start(std::move(onvif), kind);
}

CMULPLay::~CMULPLay()
{
    stopStreams();
}

void CMULPLay::done(int result)
{
    stopStreams();
    QDialog::done(result);
}

void CMULPLay::stopStreams()
{
    // No start runs past this (at most about a second for a call in flight to see the stop).
    m_onvifStarts.stop();
    // The ONVIF starts are already stopped here, so no start can begin on an owner after its
    // stream has been stopped.
    for (const auto& entry : m_entries)
        StopStream(entry->owner);
}

} // namespace vx::video
