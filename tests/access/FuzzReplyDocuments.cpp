// Reply documents come from the network: every reader must cope with any bytes.
#include "access/ReplyDocuments.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size); // zero-terminated copy
    const vx::access::VersionReply version = vx::access::ParseVersionReply(text.c_str());
    if (const auto id = vx::access::ParseCloudIdReply(text.c_str()))
        vx::access::CloudIdFromReply(*id);
    if (const auto title = vx::access::ParseTitleAttribute(text.c_str()))
        vx::access::DecodeHexTitleBytes(*title);
    vx::access::DecodeHexTitleBytes(text);
    return version.version && version.version->size() > text.size() ? 1 : 0;
}
