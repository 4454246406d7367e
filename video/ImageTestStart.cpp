/*
 * Checks whether the image test can start and, if it can, fills its setup. A table with no rows,
 * or no usable search address, ends the check after a message. Otherwise the setup gets the search
 * address, the first adapter's address, every adapter address, the assignment settings and the
 * table's logged-in devices. When any device is taken, the command counters go to 0 and the table
 * is cleared with its sessions kept, so those sessions pass to the test.
 */
#include "video/ImageTestStart.h"

#include "access/DeviceAccess.h"
#include "discovery/DiscoveryCore.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

namespace vx::video {
namespace {

using vx::res::LoadText;

// The search address, or empty (after its message).
std::string ChooseSearchAddress(vx::access::WindowPort& port, const vx::discovery::AdapterList& adapters)
{
    vx::platform::UserPrompts& prompts = port.prompts();
    if (adapters.empty()) {
        prompts.showMessage(LoadText(ids::NoValidAdapter), LoadText(ids::ErrorTitle));
        return {};
    }
    if (adapters.size() == 1)
        return adapters.address(0);
    const int choice = port.selectedAdapterIndex();
    // An index of 0 or below is refused like no selection, so with several adapters one must be
    // picked in the box.
    if (choice <= 0) {
        prompts.showMessage(LoadText(ids::ChooseOneAdapter), LoadText(ids::ErrorTitle));
        return {};
    }
    const int found = adapters.findByAddress(vx::discovery::AddressOfChoice(port.adapterChoiceText(choice)));
    // The chosen text must match an adapter that has a non-empty address; this message goes under
    // the application's title, not the error title.
    if (found < 0 || adapters.address(found).empty()) {
        prompts.showMessage(LoadText(ids::AdapterAddressFailed), LoadText(ids::AppTitle));
        return {};
    }
    return adapters.address(found);
}

std::vector<std::string> AllAdapterAddresses(const vx::discovery::AdapterList& adapters)
{
    std::vector<std::string> addresses;
    for (const vx::discovery::AdapterSlot& slot : adapters.addressTable()) {
        // The table ends at the first slot with an empty description; every address of each slot
        // before it is taken in order, so one adapter can give several.
        if (slot.description[0] == '\0')
            break;
        for (int k = 0; k < slot.addressCount; ++k)
            addresses.emplace_back(vx::platform::FieldText(slot.addresses[k]));
    }
    return addresses;
}

} // namespace

bool PrepareImageTest(vx::access::DeviceAccess& access, vx::discovery::DiscoveryCore& discovery,
                      const vx::settings::AddressAssignSettings& assign, ImageTestSetup& setup)
{
    vx::discovery::DeviceTable& table = discovery.table();
    if (table.RowCount() == 0) {
        access.port().prompts().showMessage(LoadText(ids::ImageTestNoDevices), LoadText(ids::ErrorTitle));
        return false;
    }
    const vx::discovery::AdapterList& adapters = discovery.adapters();
    setup.searchAddress = ChooseSearchAddress(access.port(), adapters);
    if (setup.searchAddress.empty())
        return false;
    // This is adapter 0's address whichever adapter the search uses; the runner hands out new
    // addresses in this subnet.
    setup.firstAdapterAddress = adapters.address(0);
    setup.adapterAddresses = AllAdapterAddresses(adapters);
    setup.assign = assign;
    setup.playList.clear();
    for (int row = 0; row < table.RowCount(); ++row) {
        const DevicePtr device = table.RowDevice(row);
        // A device counts only with both a positive session handle and the LoggedIn state.
        if (device && device->sessionHandle.load() > 0 && device->loginState.load() == LoginState::LoggedIn)
            setup.playList.push_back(device);
    }
    if (!setup.playList.empty()) {
        access.port().showCommandCounters(0, 0);
        discovery.ClearTable(vx::discovery::DeviceTable::Sessions::Keep);
    }
    return true;
}

} // namespace vx::video
