/*
 * Picks the next address to hand out by joining an address prefix to a host number from 3 to 255,
 * then moves the stored start address past the one handed out. HostNumber and AddressPrefix split
 * an address at its last dot. NextFreeAddress chooses the prefix and first number by mode, then
 * walks upward, skipping the base's own number and any address the caller reports taken. Mode 2
 * hands back the start address unchanged; only a found address in the other modes writes
 * settings.startAddress.
 */
#include "settings/NextFreeAddress.h"

#include "platform/CodePage.h"

#include <charconv>

namespace vx::settings {
namespace {

constexpr int FirstHostNumber = 3;
constexpr int LastHostNumber = 255;

// The number after the last "."; -1 when there is none or it is not a number.
int HostNumber(std::string_view address)
{
    const size_t dot = address.rfind('.');
    if (dot == std::string_view::npos)
        return -1;
    const std::string_view digits = address.substr(dot + 1);
    int value = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Trailing text is refused, so "7a" stops parsing at 'a' and gives -1; a number too large for
    // int fails with out of range and also gives -1.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return -1;
    return value;
}

} // namespace

std::string AddressPrefix(std::string_view address)
{
    const size_t dot = address.rfind('.');
    // The dot is kept, so a candidate is just prefix plus number: "10.0.0." + "4".
    return dot == std::string_view::npos ? std::string() : std::string(address.substr(0, dot + 1));
}

int NextFreeAddress(vx::settings::AddressAssignSettings& settings, std::string& result, std::string_view base,
                    const std::function<bool(std::string_view)>& addressTaken)
{
    if (base.empty())
        return NextAddressMissingArgument;
    const std::string start(vx::platform::FieldText(settings.startAddress));
    std::string prefix = AddressPrefix(base);
    // A base without a usable number gives -1, which no loop number equals, so nothing is skipped
    // for it.
    const int baseHost = HostNumber(base);
    int first = FirstHostNumber;
    if (settings.mode == 2) {
        if (start.empty())
            return NextAddressMissingArgument;
        result = start;
        return NextAddressFound;
    }
    if (settings.mode == 1) {
        const int startHost = HostNumber(start);
        prefix = AddressPrefix(start);
        if (startHost < 0 || prefix.empty())
            return NextAddressMissingArgument;
        // 255 itself is handed out (then the start wraps to 3); numbers outside 3..255 begin at 3.
        first = startHost < FirstHostNumber || startHost > LastHostNumber ? FirstHostNumber : startHost;
    }
    if (prefix.empty())
        return NextAddressMissingArgument;
    // The search never wraps: starting at 254 with 254 and 255 taken gives NextAddressNoneFree,
    // even when lower numbers are free.
    for (int number = first; number <= LastHostNumber; ++number) {
        if (number == baseHost)
            continue;
        std::string candidate = prefix + std::to_string(number);
        if (addressTaken && addressTaken(candidate))
            continue;
        // Handing out 255 stores "prefix3", so the following call starts over at 3. In mode 0 this
        // writes the base's prefix into the start address.
        const int next = number == LastHostNumber ? FirstHostNumber : number + 1;
        vx::platform::CopyToField(settings.startAddress, prefix + std::to_string(next));
        result = std::move(candidate);
        return NextAddressFound;
    }
    return NextAddressNoneFree;
}

} // namespace vx::settings
