/*
 * Checks a package delivered in chunks: feed() keeps a bounded prefix and runs all CRCs as bytes
 * arrive, and finish() passes that prefix and the CRCs to DeserializePackage through a source
 * serving reads from the prefix only. No CRC exists until the fixed area is complete, so the first
 * bytes are buffered and replayed into it once built.
 */
#include "firmware/FmwStreamCheck.h"

#include "firmware/FmwDeserializer.h"
#include "firmware/FmwLog.h"
#include "firmware/FmwPackageHandle.h"
#include "firmware/FmwPayloadCrcs.h"
#include "firmware/FmwSource.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace vx::firmware {
namespace {

// What the deserializer sees of a streamed package: its head to read from, its whole length,
// and CRCs computed while it arrived.
class StreamedSource final : public FmwSource {
public:
    StreamedSource(std::span<const uint8_t> head, uint64_t size, const FmwRangeCrc& crcs, bool& readPastHead)
        : m_head(head)
        , m_size(size)
        , m_crcs(crcs)
        , m_readPastHead(readPastHead)
    {
    }

    uint64_t size() const override { return m_size; }
    const char* path() const override { return nullptr; }
    bool read(uint64_t offset, void* out, size_t length) override
    {
        // Written so neither side can overflow. A refused read that still lay inside the received
        // package records that a needed byte arrived but was not kept.
        if (offset > m_head.size() || length > m_head.size() - offset) {
            m_readPastHead = m_readPastHead || (offset <= m_size && length <= m_size - offset);
            return false;
        }
        if (length > 0)
            std::memcpy(out, m_head.data() + offset, length);
        return true;
    }
    int checkDeclaredSize(uint32_t fmwSize, bool) const override
    {
        // The whole package arrived: fmw_size must be what came, as for a file.
        if (fmwSize == m_size)
            return FMW_OK;
        FmwLog("Sorry, fmw_size[%u] is not equal to fmw size[%lu], so quit...\n", fmwSize,
               static_cast<unsigned long>(m_size));
        return FMW_ERR_PACKAGE_SIZE;
    }
    int checkPayload(const stHdrFa& fixedArea, FmwCrcFunc) override
    {
        return ReportPayloadCrcs(fixedArea, m_crcs, nullptr);
    }

private:
    std::span<const uint8_t> m_head;
    uint64_t m_size;
    const FmwRangeCrc& m_crcs;
    bool& m_readPastHead;
};

} // namespace

size_t FmwStreamCheck::headWanted() const
{
    // Example: header_size 3000 keeps 8192 bytes, 5,000,000 keeps HeadLimit (1 MiB); an
    // unvalidated header_size is bounded either way.
    return std::clamp<size_t>(m_fixedArea.header_size, MinimumHead, HeadLimit);
}

void FmwStreamCheck::feed(const uint8_t* data, size_t size)
{
    if (!m_crcs) {
        // Until the fixed area is complete every byte is kept; then it says what else is.
        const size_t take = std::min(size, FixedAreaSize - m_head.size());
        m_head.insert(m_head.end(), data, data + take);
        m_received += take;
        data += take;
        size -= take;
        if (m_head.size() < FixedAreaSize)
            return;
        std::memcpy(&m_fixedArea, m_head.data(), sizeof m_fixedArea);
        m_head.reserve(headWanted());
        // The CRCs start at offset 12 at most: they catch up with the bytes kept so far.
        m_crcs.emplace(PayloadCrcs(m_fixedArea));
        // Head bytes before the stream's first cut are skipped; the min keeps the start inside
        // what is kept.
        const size_t begin = static_cast<size_t>(std::min<uint64_t>(m_crcs->streamBegin(), m_head.size()));
        m_crcs->feed(m_head.data() + begin, m_head.size() - begin);
    }
    // The head grows only while no byte has been dropped, so it stays an exact prefix of the
    // package; once one byte is skipped it stops growing for good.
    if (m_head.size() == m_received && m_head.size() < headWanted()) {
        const size_t take = std::min(size, headWanted() - m_head.size());
        m_head.insert(m_head.end(), data, data + take);
    }
    // All remaining bytes go to the CRCs, which ignore any past the last range end, and every byte
    // counts in m_received whether kept or not.
    m_crcs->feed(data, size);
    m_received += size;
}

FmwPackage* FmwStreamCheck::finish(int* error)
{
    int code = FMW_OK;
    FmwPackage* result = nullptr;
    if (m_received < FixedAreaSize || !m_crcs) {
        FmwLog("Sorry, fmw size[%lu] is less than header fixed area size[%lu], so quit...\n",
               static_cast<unsigned long>(m_received), static_cast<unsigned long>(FixedAreaSize));
        code = FMW_ERR_FILE_TOO_SHORT;
    } else {
        std::unique_ptr<FmwPackage> package(new (std::nothrow) FmwPackage);
        if (!package) {
            code = FMW_ERR_NO_HANDLE_MEMORY;
        } else {
            // The source reports m_received as the package size, so checkDeclaredSize demands that
            // fmw_size equal the bytes that arrived.
            StreamedSource source(m_head, m_received, *m_crcs, m_readPastHead);
            code = DeserializePackage(source, FmwOpenOptions{true, nullptr}, *package);
            // Ownership passes to the caller only on success; otherwise the unique_ptr frees the
            // package.
            if (code == FMW_OK)
                result = package.release();
        }
    }
    FmwLog("_deserialized_packet error[%d]...\n", code);
    if (error)
        *error = code;
    return result;
}

} // namespace vx::firmware
