#pragma once
// SHA-256 (FIPS 180-4), used for the login proof so that no password crosses the wire.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vx::netsdk::wire {

class Sha256 final {
public:
    Sha256();
    void update(const void* data, size_t size);
    std::array<uint8_t, 32> finish();

private:
    void block(const uint8_t* data);

    std::array<uint32_t, 8> m_state;
    std::array<uint8_t, 64> m_buffer{};
    size_t m_buffered = 0;
    uint64_t m_totalBytes = 0;
};

} // namespace vx::netsdk::wire
