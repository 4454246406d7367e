/*
 * Compares computed image CRCs with the fixed area's image entries, skipping every entry of size
 * 0, which is neither logged nor counted.
 */
#include "firmware/FmwSource.h"

#include "firmware/FmwLog.h"

namespace vx::firmware {

int ReportImageCrcs(const stHdrFa& fixedArea, const uint32_t (&computed)[MaxImages])
{
    uint32_t checked = 0;
    for (uint32_t i = 0; i < MaxImages; ++i) {
        const FmwImageEntry& image = fixedArea.img[i];
        if (image.size == 0)
            continue;
        FmwLog("img[%u] crc[%u], compute crc[%u], size[%u]\n", i, image.crc, computed[i], image.size);
        if (computed[i] != image.crc) {
            FmwLog("compute header crc[%u] for img[%d].crc[%u]\n", computed[i], static_cast<int>(i), image.crc);
            FmwLog("Sorry, img file crc check is failed, so quit...\n");
            return FMW_ERR_IMAGE;
        }
        // Only used entries count, so the final line reports how many images were actually
        // compared.
        ++checked;
    }
    FmwLog("All of [%u] imgs crc checked OK...\n", checked);
    return FMW_OK;
}

} // namespace vx::firmware
