#pragma once
// The editor's pages and tree groups: page numbers 0-20, the tree caption of each page, the
// group it sits in, the record of the settings block it edits and the record's apply flag.
// Widget-free, so tests and tools can walk the pages without a window.

#include "settings/ConfigSettings.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vx::config::editor {

inline constexpr int kPageCount = 21;
inline constexpr int kGroupCount = 5;

enum class PageGroup { Network = 0, Media = 1, Alarm = 2, System = 3, Hardware = 4 };

struct GroupInfo {
    PageGroup group;
    uint32_t captionId;  // tree caption
    int firstPage;       // the pages of the group, firstPage..lastPage
    int lastPage;
    // The pages whose apply flags decide the group's mark when a page's apply check box
    // changes: firstPage..lastRulePage. The GB28181 page (7) lies outside the network rule.
    int lastRulePage;
};

struct PageInfo {
    int number;
    uint32_t captionId;  // tree caption
    PageGroup group;
    // Whether the page's apply check box refreshes its group's mark (false: only its own item).
    bool updatesGroup;
};

std::span<const GroupInfo> Groups();
std::span<const PageInfo> Pages();
const PageInfo& PageOf(int number);        // number in 0..20
const GroupInfo& GroupOf(PageGroup group);

// The apply flag of a page's record (the first field of every section record).
int32_t& ApplyFlag(settings::ConfigSettings& block, int page);

// Where a page's record lies in the block (bytes from the block's start, and its size): a
// page writes inside this span only.
struct RecordSpan {
    std::size_t offset;
    std::size_t size;
};
RecordSpan PageRecordSpan(int page);

} // namespace vx::config::editor
