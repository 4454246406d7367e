/*
 * Holds the static page and group tables and answers lookups by indexing them directly with the
 * page number or the PageGroup value; no lookup checks its range. kRecords gives each page's
 * record as a byte offset and size within ConfigSettings, in page order, and ApplyFlag reads the
 * int32 at that offset.
 */
#include "config/editor/EditorPages.h"

#include "resources/StringIds.h"

#include <cstddef>
#include <iterator>

namespace vx::config::editor {
namespace {

using settings::ConfigSettings;
using G = PageGroup;

// GroupOf indexes by the PageGroup value, so the order must match the enum. Network's rule stops
// at page 6 and so leaves page 7 out; each other group's rule runs to its last page.
constexpr GroupInfo kGroups[kGroupCount] = {
    {G::Network, ids::EditorGroupNetwork, 0, 7, 6},
    {G::Media, ids::EditorGroupMedia, 8, 14, 14},
    {G::Alarm, ids::EditorGroupAlarm, 15, 15, 15},
    {G::System, ids::EditorGroupSystem, 16, 19, 19},
    {G::Hardware, ids::EditorGroupHardware, 20, 20, 20},
};

// Entry n must carry number n, because PageOf indexes by number; page 7 alone has updatesGroup
// false.
constexpr PageInfo kPages[kPageCount] = {
    {0, ids::EditorTreeEthernet, G::Network, true},
    {1, ids::EditorTreeCloud, G::Network, true},
    {2, ids::EditorTreeFtp, G::Network, true},
    {3, ids::EditorTreeSmtp, G::Network, true},
    {4, ids::EditorTreeStream, G::Network, true},
    {5, ids::EditorTreePlatform, G::Network, true},
    {6, ids::EditorTreePptp, G::Network, true},
    {7, ids::EditorTreeGb28181, G::Network, false},
    {8, ids::EditorTreeCapture, G::Media, true},
    {9, ids::EditorTreeTimeTitle, G::Media, true},
    {10, ids::EditorTreeVideoCode, G::Media, true},
    {11, ids::EditorTreeAudioCode, G::Media, true},
    {12, ids::EditorTreeSnapshot, G::Media, true},
    {13, ids::EditorTreeVolume, G::Media, true},
    {14, ids::EditorTreePrivacy, G::Media, true},
    {15, ids::EditorTreeMotion, G::Alarm, true},
    {16, ids::EditorTreeAccount, G::System, true},
    {17, ids::EditorTreeClock, G::System, true},
    {18, ids::EditorTreeMaintain, G::System, true},
    {19, ids::EditorTreeLanguage, G::System, true},
    {20, ids::EditorTreeHardware, G::Hardware, true},
};

#define VX_PAGE_RECORD(member) {offsetof(ConfigSettings, member), sizeof(ConfigSettings::member)}
// Order follows page numbers: lan is page 0, hardware page 20.
constexpr RecordSpan kRecords[kPageCount] = {
    VX_PAGE_RECORD(lan),     VX_PAGE_RECORD(p2p),     VX_PAGE_RECORD(ftp),      VX_PAGE_RECORD(mail),
    VX_PAGE_RECORD(stream),  VX_PAGE_RECORD(platform), VX_PAGE_RECORD(pptp),    VX_PAGE_RECORD(gb28181),
    VX_PAGE_RECORD(capture), VX_PAGE_RECORD(overlay), VX_PAGE_RECORD(encode),   VX_PAGE_RECORD(audioEncode),
    VX_PAGE_RECORD(jpeg),    VX_PAGE_RECORD(volume),  VX_PAGE_RECORD(mask),     VX_PAGE_RECORD(motion),
    VX_PAGE_RECORD(account), VX_PAGE_RECORD(clock),   VX_PAGE_RECORD(maintain), VX_PAGE_RECORD(language),
    VX_PAGE_RECORD(hardware),
};
#undef VX_PAGE_RECORD

} // namespace

std::span<const GroupInfo> Groups() { return kGroups; }
std::span<const PageInfo> Pages() { return kPages; }

// Precondition: number in 0..20; the index is not checked.
const PageInfo& PageOf(int number) { return kPages[number]; }
const GroupInfo& GroupOf(PageGroup group) { return kGroups[static_cast<int>(group)]; }

int32_t& ApplyFlag(ConfigSettings& block, int page)
{
    // Every section record starts with its apply flag.
    auto* bytes = reinterpret_cast<unsigned char*>(&block) + kRecords[page].offset;
    // Relies on each section record starting with an int32 apply flag.
    return *reinterpret_cast<int32_t*>(bytes);
}

RecordSpan PageRecordSpan(int page) { return kRecords[page]; }

} // namespace vx::config::editor
