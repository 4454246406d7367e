/*
 * Reads a restored camera's factory defaults, media configuration, language and device information
 * over one logged-in session, then checks the title, language and product name against the factory
 * defaults. ReadRestoredState runs first and its answers feed CheckRestoredState. The check gives
 * unanswered when a value is missing or cannot be parsed. It gives Differs for the first mismatch,
 * taken in the order title, language, product name. Otherwise it gives verified.
 */
#include "batch/RestoredState.h"

#include "access/ReplyDocuments.h"

namespace vx::batch {
namespace {

using vx::access::ReadAnswer;

// Pairs an attribute of the factory defaults with the read whose root element carries the same
// attribute name.
struct Attribute {
    const char* name;                    // in the factory defaults, and the verdict's name
    const ReadAnswer RestoredStateReads::*read;
    const char* root;                    // of the camera's own document
};

// The title is encoded in hex (either case): compared as the bytes it stands for.
std::optional<std::string> TitleBytes(const std::optional<std::string>& hex)
{
    if (!hex)
        return std::nullopt;
    return vx::access::DecodeHexTitleBytes(*hex);
}

std::optional<std::string> MediaTitle(const ReadAnswer& media)
{
    if (!media.usable())
        return std::nullopt;
    return TitleBytes(vx::access::ParseTitleAttribute(media.text.c_str()));
}

} // namespace

bool RestoredStateReads::anyUnanswered() const
{
    return !factory.answered || !media.answered || !language.answered || !deviceInfo.answered;
}

RestoredStateReads ReadRestoredState(vx::access::ReadBackBox& box, int handle, std::stop_token stop)
{
    struct Read {
        ReadAnswer RestoredStateReads::*answer;
        int code;
    };
    // The factory defaults first: without them nothing can be compared.
    constexpr Read order[] = {{&RestoredStateReads::factory, vx::access::ReadFactoryDefaults},
                              {&RestoredStateReads::media, vx::access::ReadMediaConfig},
                              {&RestoredStateReads::language, vx::access::ReadLanguage},
                              {&RestoredStateReads::deviceInfo, vx::access::ReadDeviceInfo}};
    RestoredStateReads reads;
    for (const Read& read : order) {
        ReadAnswer& answer = reads.*read.answer;
        answer = box.read(handle, read.code, vx::access::ReadBackWaitMs, stop);
        // Stops at the first read that got no reply, so the reads after it are never sent to a
        // camera that is not answering.
        if (!answer.answered)
            break;
    }
    return reads;
}

ReadBackVerdict CheckRestoredState(const RestoredStateReads& reads)
{
    constexpr const char* Factory = "FactoryDefaults";
    const std::optional<std::string> factoryTitle = TitleBytes(RootAttribute(reads.factory, Factory, "Title"));
    const std::optional<std::string> title = MediaTitle(reads.media);
    // A title that is missing or cannot be decoded on either side gives unanswered rather than
    // Differs, because nothing is compared without both titles.
    if (!factoryTitle || !title)
        return ReadBackVerdict::unanswered();
    // Compared as decoded bytes, so the hex spellings "4a" and "4A" match.
    if (*title != *factoryTitle)
        return ReadBackVerdict::differs("Title");
    const Attribute plain[] = {{"Language", &RestoredStateReads::language, "MiscConfig"},
                               {"ProductName", &RestoredStateReads::deviceInfo, "DeviceInfo"}};
    // Language is taken from the MiscConfig root and ProductName from the DeviceInfo root, each
    // under the same name it has in FactoryDefaults, and they are checked in that order.
    for (const Attribute& attribute : plain) {
        const std::optional<std::string> factory = RootAttribute(reads.factory, Factory, attribute.name);
        const std::optional<std::string> shown = RootAttribute(reads.*attribute.read, attribute.root, attribute.name);
        if (!factory || !shown)
            return ReadBackVerdict::unanswered();
        if (*shown != *factory)
            return ReadBackVerdict::differs(attribute.name);
    }
    return ReadBackVerdict::verified();
}

} // namespace vx::batch
