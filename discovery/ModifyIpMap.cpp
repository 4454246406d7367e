/*
 * A mutex-guarded hash map of _MODIFYIP entries keyed by device serial number, kept in BucketCount
 * vectors with a hand-rolled hash. Every insert, lookup and removal derives its key through KeyOf,
 * so keys are compared in UTF-16 after truncation.
 */
#include "discovery/ModifyIpMap.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <mutex>

namespace vx::discovery {

std::u16string ModifyIpMap::KeyOf(std::string_view serialNumber)
{
    // The key ends at the first zero byte (the whole view when there is none), is converted from
    // the ANSI code page and is cut to MaxKeyChars, so two serials agreeing in their first
    // MaxKeyChars characters share one entry.
    std::u16string key = vx::platform::AnsiToWide(serialNumber.substr(0, serialNumber.find('\0')));
    if (key.size() > MaxKeyChars)
        key.resize(MaxKeyChars);
    return key;
}

size_t ModifyIpMap::bucketOf(const std::u16string& key)
{
    size_t hash = 0;
    // Polynomial hash over UTF-16 units: the key "AB" gives 65*31+66 = 2081 before the modulus;
    // overflow of the unsigned size_t wraps, which is well defined.
    for (char16_t c : key)
        hash = hash * 31 + c;
    return hash % BucketCount;
}

void ModifyIpMap::set(const _MODIFYIP& value)
{
    std::u16string key = KeyOf(vx::platform::FieldText(value.serialNumber));
    std::lock_guard guard(m_lock);
    auto& bucket = m_buckets[bucketOf(key)];
    const auto it = std::find_if(bucket.begin(), bucket.end(), [&](const Entry& e) { return e.key == key; });
    // An existing key has its value replaced, so each key has at most one entry.
    if (it != bucket.end())
        it->value = value;
    else
        bucket.push_back({std::move(key), value});
}

std::optional<_MODIFYIP> ModifyIpMap::find(std::string_view serialNumber) const
{
    const std::u16string key = KeyOf(serialNumber);
    std::lock_guard guard(m_lock);
    const auto& bucket = m_buckets[bucketOf(key)];
    const auto it = std::find_if(bucket.begin(), bucket.end(), [&](const Entry& e) { return e.key == key; });
    if (it == bucket.end())
        return std::nullopt;
    // Returns a copy taken under the lock.
    return it->value;
}

bool ModifyIpMap::remove(std::string_view serialNumber)
{
    const std::u16string key = KeyOf(serialNumber);
    std::lock_guard guard(m_lock);
    auto& bucket = m_buckets[bucketOf(key)];
    const auto it = std::find_if(bucket.begin(), bucket.end(), [&](const Entry& e) { return e.key == key; });
    if (it == bucket.end())
        return false;
    bucket.erase(it);
    return true;
}

void ModifyIpMap::clear()
{
    std::lock_guard guard(m_lock);
    for (auto& bucket : m_buckets)
        bucket.clear();
}

size_t ModifyIpMap::size() const
{
    std::lock_guard guard(m_lock);
    size_t count = 0;
    for (const auto& bucket : m_buckets)
        count += bucket.size();
    return count;
}

std::vector<_MODIFYIP> ModifyIpMap::values() const
{
    std::lock_guard guard(m_lock);
    std::vector<_MODIFYIP> all;
    // The order follows the buckets, and insertion order within each bucket, not overall insertion
    // order.
    for (const auto& bucket : m_buckets)
        for (const Entry& entry : bucket)
            all.push_back(entry.value);
    return all;
}

} // namespace vx::discovery
