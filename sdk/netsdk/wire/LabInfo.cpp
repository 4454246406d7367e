/*
 * Turns a LabNetwork into tab-separated text lines and parses such text back. FormatLabInfo writes
 * one localhost line, then for each adapter an adapter line followed by its address and gateway
 * lines. ParseLabInfo attaches each address and gateway line to the latest adapter, so line order
 * matters.
 */
#include "sdk/netsdk/wire/LabInfo.h"

#include "platform/NetGuard.h"

namespace vx::netsdk::wire {
namespace {

// Always returns at least one part: empty text gives one empty part, and a<tab><tab>b gives a, an
// empty part, then b.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

bool cleanName(std::string_view text)
{
    if (text.size() > MaxLabNameBytes)
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool address(std::string_view text)
{
    uint32_t ignored = 0;
    return vx::platform::ParseIpv4(text, ignored);
}

} // namespace

std::string FormatLabInfo(const LabNetwork& network)
{
    // The localhost line comes first even when its address is empty, which the parser accepts.
    std::string text = "localhost\t" + network.localHostAddress + "\n";
    for (const auto& adapter : network.adapters) {
        text += "adapter\t" + adapter.name + "\t" + adapter.description + "\n";
        for (const auto& a : adapter.addresses)
            text += "address\t" + a.ip + "\t" + a.mask + "\n";
        for (const auto& g : adapter.gateways)
            text += "gateway\t" + g + "\n";
    }
    return text;
}

bool ParseLabInfo(std::string_view text, LabNetwork& network)
{
    network = {};
    bool sawLocalHost = false;
    for (std::string_view line : split(text, '\n')) {
        if (line.empty())
            continue;
        const auto fields = split(line, '\t');
        const std::string_view kind = fields[0];
        // Only the first localhost line is taken; a second one fails the parse.
        if (kind == "localhost" && fields.size() == 2 && !sawLocalHost && (fields[1].empty() || address(fields[1]))) {
            network.localHostAddress = std::string(fields[1]);
            sawLocalHost = true;
        } else if (kind == "adapter" && fields.size() == 3 && cleanName(fields[1]) && cleanName(fields[2]) &&
                   network.adapters.size() < MaxLabAdapters) {
            network.adapters.push_back({std::string(fields[1]), std::string(fields[2]), {}, {}});
        } else if (kind == "address" && fields.size() == 3 && !network.adapters.empty() && address(fields[1]) &&
                   address(fields[2]) && network.adapters.back().addresses.size() < MaxLabAddressesPerAdapter) {
            network.adapters.back().addresses.push_back({std::string(fields[1]), std::string(fields[2])});
        } else if (kind == "gateway" && fields.size() == 2 && !network.adapters.empty() && address(fields[1]) &&
                   network.adapters.back().gateways.size() < MaxLabGatewaysPerAdapter) {
            network.adapters.back().gateways.emplace_back(fields[1]);
        } else {
            // An unknown kind, a wrong field count, a value that fails its check, or a line past
            // the adapter or per-adapter limits rejects the whole text.
            return false;
        }
    }
    for (auto& adapter : network.adapters) {
        if (adapter.addresses.empty())
            adapter.addresses.push_back({"0.0.0.0", "0.0.0.0"});
        if (adapter.gateways.empty())
            adapter.gateways.emplace_back("0.0.0.0");
    }
    // Text with no localhost line is rejected even if its adapters parsed.
    return sawLocalHost;
}

} // namespace vx::netsdk::wire
