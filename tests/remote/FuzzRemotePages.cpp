// A camera's reply as every page reads it and builds its set document from it: no crash, no
// hang, and a document built from a reply always reads back as the page's document.
#include "sdk/remotecfg/ConfigPages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    vx::remotecfg::RefusalReason(reply);
    for (const vx::remotecfg::ConfigPage& page : vx::remotecfg::ConfigPages()) {
        std::vector<std::string> values;
        if (!vx::remotecfg::ReadPageValues(page, reply, values))
            continue;
        std::string sent;
        if (vx::remotecfg::BuildPageDocument(page, reply, values, sent) && page.sendPath[0] == '\0') {
            std::vector<std::string> again;
            if (!vx::remotecfg::ReadPageValues(page, sent, again))
                std::abort();
        }
    }
    return 0;
}
