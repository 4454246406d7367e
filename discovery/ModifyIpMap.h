#pragma once
// The modify-IP map: for every device whose address the tool has just changed, what the next
// search should find. Keyed by the serial number as wide text (at most 32 characters), with
// 257 buckets; emptied when a new address change batch starts. Its own lock, since the
// verification may read it while the address change adds to it.

#include "platform/AutoResetEvent.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _MODIFYIP {
    char serialNumber[32];
    char oldAddress[256];
    char newAddress[256];
    int row;
};
static_assert(offsetof(_MODIFYIP, serialNumber) == 0);
static_assert(offsetof(_MODIFYIP, oldAddress) == 32);
static_assert(offsetof(_MODIFYIP, newAddress) == 288);
static_assert(offsetof(_MODIFYIP, row) == 544);
static_assert(sizeof(_MODIFYIP) == 548);

namespace vx::discovery {

class ModifyIpMap final {
public:
    static constexpr size_t BucketCount = 257;
    static constexpr size_t MaxKeyChars = 32;

    // The key of a serial number: its wide text, cut to 32 characters.
    static std::u16string KeyOf(std::string_view serialNumber);

    // Adds or replaces the entry of the value's serial number.
    void set(const _MODIFYIP& value);
    std::optional<_MODIFYIP> find(std::string_view serialNumber) const;
    bool remove(std::string_view serialNumber);
    void clear();
    size_t size() const;
    std::vector<_MODIFYIP> values() const;

private:
    struct Entry {
        std::u16string key;
        _MODIFYIP value;
    };
    static size_t bucketOf(const std::u16string& key);

    mutable vx::platform::CriticalSection m_lock;
    std::array<std::vector<Entry>, BucketCount> m_buckets;
};

} // namespace vx::discovery
