/*
 * Answers the five overlay actions of either media service, with the given prefix naming each
 * response element. Every call rebuilds the overlay list from the camera's state: the title from
 * the camera title, then the clock, then the created overlays kept in OnvifSettings. SetOSD and
 * CreateOSD share readOsd to check the overlay a call describes. Changes go into a copy of
 * OnvifSettings, which is written back with setOnvifSettings only after every check has passed, so
 * a refused call leaves the camera as it was.
 */
#include "camsim/OnvifOsdCalls.h"

#include "camsim/OnvifMediaService.h"
#include "camsim/OnvifReplyParts.h"
#include "camsim/TextCodec.h"

#include <tinyxml.h>

#include <algorithm>

namespace vx::camsim {
namespace {

// Where the camera announces its longest overlay text (ONVIF's options have no place for it).
constexpr const char* TextLengthNamespace = "urn:vexmund:camsim:osd";

// The title is kept in GBK. When GbkToUtf8 fails, the bytes are shown as they are rather than as
// an empty text.
std::string utf8(const std::string& gbk)
{
    std::string out;
    return GbkToUtf8(gbk, out) ? out : gbk;
}

// Every overlay as the camera shows it: the title, the clock, then the created ones.
std::vector<OsdText> overlays(const VirtualCamera& camera)
{
    const OnvifSettings& settings = camera.state().onvif;
    std::vector<OsdText> all;
    // GetOSDs lists overlays in this fixed order: title, clock, then the created ones. The clock
    // carries no text of its own.
    all.push_back({TitleOsdToken, "Plain", settings.titlePosition, utf8(camera.state().title)});
    all.push_back({ClockOsdToken, "DateAndTime", settings.clockPosition, {}});
    all.insert(all.end(), settings.createdOsds.begin(), settings.createdOsds.end());
    return all;
}

std::string osdElement(const char* element, const OsdText& osd)
{
    // Only Plain overlays carry a text. Any other type is written as a clock, with the same date
    // and time formats that GetOSDOptions offers.
    std::string text = TextElement("tt:Type", osd.textType);
    if (osd.textType == "Plain")
        text += TextElement("tt:PlainText", osd.text);
    else
        text += "<tt:DateFormat>yyyy-MM-dd</tt:DateFormat><tt:TimeFormat>HH:mm:ss</tt:TimeFormat>";
    // Every overlay names the single video source configuration. The token goes through XmlEscape
    // because it sits in an attribute.
    return std::string("<") + element + " token=\"" + XmlEscape(osd.token) + "\">" +
           TextElement("tt:VideoSourceConfigurationToken", VideoSourceConfigToken) + "<tt:Type>Text</tt:Type>" +
           "<tt:Position>" + TextElement("tt:Type", osd.position) + "</tt:Position><tt:TextString>" + text +
           "</tt:TextString></" + element + ">";
}

// Both are HTTP 400 InvalidArgVal faults: NoConfig for a token that names nothing, ConfigModify
// for a value the camera refuses.
OnvifReply noConfig(const std::string& token) { return InvalidArgumentReply("ter:NoConfig", "no configuration " + token); }
OnvifReply refuse(const std::string& reason) { return InvalidArgumentReply("ter:ConfigModify", reason); }

// A configuration token the call names, when it names one, must be the video source's.
bool sourceMatches(const TiXmlElement* parent, const char* name)
{
    // TextAt trims whitespace, so an absent or blank token is accepted as naming the only video
    // source.
    const std::string token = TextAt(parent, {name});
    return token.empty() || token == VideoSourceConfigToken;
}

OnvifReply getOsds(const VirtualCamera& camera, const TiXmlElement* call, const char* prefix)
{
    if (!sourceMatches(call, "ConfigurationToken"))
        return noConfig(TextAt(call, {"ConfigurationToken"}));
    // An empty OSDToken lists every overlay; a given one keeps only the overlay with exactly that
    // token.
    const std::string only = TextAt(call, {"OSDToken"});
    const std::string element = std::string(prefix) + ":OSDs";
    std::string inner;
    for (const OsdText& osd : overlays(camera))
        if (only.empty() || only == osd.token)
            inner += osdElement(element.c_str(), osd);
    // The list always holds the title and the clock, so an empty result arises only when a named
    // token matched nothing.
    if (!only.empty() && inner.empty())
        return noConfig(only);
    return ResponseReply(prefix, "GetOSDs", inner);
}

OnvifReply getOsdOptions(const TiXmlElement* call, const char* prefix)
{
    if (!sourceMatches(call, "ConfigurationToken"))
        return noConfig(TextAt(call, {"ConfigurationToken"}));
    const std::string element = std::string(prefix) + ":OSDOptions";
    // With MaxCreatedOsds at 2, this announces 4 overlays in all: 3 plain text (the title and the
    // created ones) and 1 clock. The text length limit goes in an extension under the camera's own
    // namespace.
    return ResponseReply(prefix, "GetOSDOptions",
                         "<" + element + "><tt:MaximumNumberOfOSDs Total=\"" + std::to_string(2 + MaxCreatedOsds) +
                             "\" PlainText=\"" + std::to_string(1 + MaxCreatedOsds) +
                             "\" DateAndTime=\"1\"/><tt:Type>Text</tt:Type>"
                             "<tt:PositionOption>UpperLeft</tt:PositionOption><tt:PositionOption>UpperRight</tt:PositionOption>"
                             "<tt:PositionOption>LowerLeft</tt:PositionOption><tt:PositionOption>LowerRight</tt:PositionOption>"
                             "<tt:TextOption><tt:Type>Plain</tt:Type><tt:Type>DateAndTime</tt:Type>"
                             "<tt:DateFormat>yyyy-MM-dd</tt:DateFormat><tt:TimeFormat>HH:mm:ss</tt:TimeFormat>"
                             "<tt:Extension><osd:MaxTextLength xmlns:osd=\"" + std::string(TextLengthNamespace) + "\">" +
                             std::to_string(OsdMaxCharacters) + "</osd:MaxTextLength></tt:Extension></tt:TextOption></" +
                             element + ">");
}

// The overlay a SetOSD or CreateOSD describes, checked; `reply` holds the refusal otherwise.
bool readOsd(const TiXmlElement* osd, OsdText& out, std::optional<OnvifReply>& reply)
{
    // The checks run in this order, and the first failure becomes the refusal. `out` is filled
    // only as far as the checks get, so callers use it only on true.
    if (!osd) {
        reply = refuse("no OSD given");
        return false;
    }
    if (!sourceMatches(osd, "VideoSourceConfigurationToken")) {
        reply = noConfig(TextAt(osd, {"VideoSourceConfigurationToken"}));
        return false;
    }
    if (TextAt(osd, {"Type"}) != "Text") {
        reply = refuse("only text overlays are offered");
        return false;
    }
    // A missing position keeps what `out` already holds: the overlay's current position for
    // SetOSD, or UpperLeft for a new overlay.
    const std::string position = TextAt(osd, {"Position", "Type"});
    if (!position.empty() && !IsOsdPosition(position)) {
        reply = refuse("position " + position + " is not offered");
        return false;
    }
    if (!position.empty())
        out.position = position;
    // A missing text type reads as empty and is refused below.
    out.textType = TextAt(osd, {"TextString", "Type"});
    if (out.textType != "Plain" && out.textType != "DateAndTime") {
        reply = refuse("text type " + out.textType + " is not offered");
        return false;
    }
    // Longer texts are taken cut: what a camera with a short overlay line does.
    if (!CutUtf8(TextAt(osd, {"TextString", "PlainText"}), OsdMaxCharacters, out.text)) {
        reply = refuse("the text is not UTF-8");
        return false;
    }
    // Here out.text holds at most OsdMaxCharacters characters. A DateAndTime overlay without
    // PlainText gets an empty text.
    return true;
}

OnvifReply setOsd(VirtualCamera& camera, const TiXmlElement* call, const char* prefix)
{
    // A missing OSD element or token attribute gives an empty token, which matches no overlay and
    // is answered with NoConfig.
    const TiXmlElement* element = ChildNamed(call, "OSD");
    const std::string token = element && element->Attribute("token") ? element->Attribute("token") : "";
    const std::vector<OsdText> all = overlays(camera);
    const auto current = std::find_if(all.begin(), all.end(), [&](const OsdText& o) { return o.token == token; });
    if (current == all.end())
        return noConfig(token);
    // Starting from the current overlay keeps its token, and keeps its position when the call
    // gives none.
    OsdText osd = *current;
    std::optional<OnvifReply> refusal;
    if (!readOsd(element, osd, refusal))
        return *refusal;
    // An overlay's kind is fixed: setting OSD_DateTime to Plain text, for instance, is refused.
    if (osd.textType != current->textType)
        return refuse("overlay " + token + " shows " + current->textType + " text");
    OnvifSettings settings = camera.state().onvif;
    if (token == TitleOsdToken) {
        // The title is stored in GBK, so a text that GBK cannot encode is refused before anything
        // changes.
        std::string gbk;
        if (!Utf8ToGbk(osd.text, gbk))
            return refuse("the title has a character the camera cannot show");
        settings.titlePosition = osd.position;
        camera.setTitle(gbk);
    } else if (token == ClockOsdToken) {
        // The clock keeps only its position; any text given is dropped.
        settings.clockPosition = osd.position;
    } else {
        // A created overlay is replaced whole. Its token stays, because osd was copied from it.
        for (OsdText& created : settings.createdOsds)
            if (created.token == token)
                created = osd;
    }
    camera.setOnvifSettings(settings);
    return ResponseReply(prefix, "SetOSD");
}

OnvifReply createOsd(VirtualCamera& camera, const TiXmlElement* call, const char* prefix)
{
    OnvifSettings settings = camera.state().onvif;
    OsdText osd;
    std::optional<OnvifReply> refusal;
    if (!readOsd(ChildNamed(call, "OSD"), osd, refusal))
        return *refusal;
    // Only plain text overlays can be created, and at most MaxCreatedOsds of them. Both refusals
    // use the MaxOSDs fault.
    if (osd.textType != "Plain" || settings.createdOsds.size() >= MaxCreatedOsds)
        return InvalidArgumentReply("ter:MaxOSDs", "no more overlays of this kind");
    // The counter is saved with the new overlay and never goes back, so tokens are not reused.
    // After OSD_Text_1 and OSD_Text_2, deleting the first and creating again gives OSD_Text_3.
    osd.token = "OSD_Text_" + std::to_string(settings.nextOsdNumber++);
    settings.createdOsds.push_back(osd);
    camera.setOnvifSettings(settings);
    return ResponseReply(prefix, "CreateOSD", TextElement(std::string(prefix) + ":OSDToken", osd.token));
}

OnvifReply deleteOsd(VirtualCamera& camera, const TiXmlElement* call, const char* prefix)
{
    const std::string token = TextAt(call, {"OSDToken"});
    // The title and clock cannot be deleted. An empty or unknown token falls through to NoConfig.
    if (token == TitleOsdToken || token == ClockOsdToken)
        return refuse("overlay " + token + " is fixed");
    OnvifSettings settings = camera.state().onvif;
    const auto found = std::find_if(settings.createdOsds.begin(), settings.createdOsds.end(),
                                    [&](const OsdText& o) { return o.token == token; });
    if (found == settings.createdOsds.end())
        return noConfig(token);
    settings.createdOsds.erase(found);
    camera.setOnvifSettings(settings);
    return ResponseReply(prefix, "DeleteOSD");
}

} // namespace

// Actions are matched by exact, case-sensitive name; any other action returns nothing.
std::optional<OnvifReply> AnswerOsdCall(VirtualCamera& camera, const std::string& action, const TiXmlElement* call,
                                        const char* prefix)
{
    if (action == "GetOSDs")
        return getOsds(camera, call, prefix);
    if (action == "GetOSDOptions")
        return getOsdOptions(call, prefix);
    if (action == "SetOSD")
        return setOsd(camera, call, prefix);
    if (action == "CreateOSD")
        return createOsd(camera, call, prefix);
    if (action == "DeleteOSD")
        return deleteOsd(camera, call, prefix);
    return std::nullopt;
}

} // namespace vx::camsim
