// The documents with which a camera answers GetDVRConfig: its current settings, in the same
// elements and attributes that the matching set code takes, so that a client can change a
// value and send the document (or the part the set code expects) back.
//   201  DeviceInfo    identity, firmware, product name and clock (read only)
//   206  MiscConfig    the device language (set with 227)
//   300  LANConfig     the Ethernet settings, those waiting for the next reboot when there
//                      are any, and the all-network state of a camera that has it (set with 325)
//   500  MediaConfig   the overlay with the OSD title in hex (its Video/Overlay is set with 525)
// The section reads of read-back are in CameraReadBack.cpp.

#include "camsim/CompactXml.h"
#include "camsim/TextCodec.h"
#include "camsim/VirtualCamera.h"

#include <tinyxml.h>

namespace vx::camsim {

std::optional<std::string> VirtualCamera::stateDocument(int code, uint32_t now) const
{
    switch (code) {
    case 201: {
        TiXmlElement root("DeviceInfo");
        root.SetAttribute("DeviceType", m_state.type.c_str());
        root.SetAttribute("SerialNumber", m_state.serial.c_str());
        root.SetAttribute("MAC", m_state.mac.c_str());
        root.SetAttribute("FileSystemVersion", m_state.firmwareVersion.c_str());
        root.SetAttribute("FileSystemIdentify", m_state.firmwareIdentify.c_str());
        root.SetAttribute("ProductName", m_productName.c_str());
        root.SetAttribute("Time", clockText(now).c_str());
        root.SetAttribute("TimeZone", m_timeZone);
        return PrintCompact(root);
    }
    case 206: {
        TiXmlElement root("MiscConfig");
        root.SetAttribute("Language", m_language.c_str());
        return PrintCompact(root);
    }
    case 300: {
        TiXmlElement root("LANConfig");
        root.SetAttribute("IPAddress", (m_pendingNetwork ? m_pendingNetwork->ip : m_state.ip).c_str());
        root.SetAttribute("Netmask", (m_pendingNetwork ? m_pendingNetwork->mask : m_state.mask).c_str());
        root.SetAttribute("Gateway", (m_pendingNetwork ? m_pendingNetwork->gateway : m_state.gateway).c_str());
        root.SetAttribute("DHCP", 0);
        if (m_state.allNetSupported)
            root.SetAttribute("AllNetConnectEnable", allNetShown() ? 1 : 0);
        return PrintCompact(root);
    }
    case 500: {
        TiXmlElement root("MediaConfig");
        TiXmlElement video("Video");
        TiXmlElement overlay("Overlay");
        overlay.SetAttribute("Enable", 1);
        overlay.SetAttribute("Transparency", 0);
        TiXmlElement time("TimeOverlay");
        time.SetAttribute("PosX", 0);
        time.SetAttribute("PosY", 0);
        time.SetAttribute("Format", "yyyy-mm-dd hh:mm:ss");
        time.SetAttribute("WeekDisplayEn", 0);
        TiXmlElement title("TitleOverlay");
        title.SetAttribute("PosX", 0);
        title.SetAttribute("PosY", 1);
        title.SetAttribute("Title", EncodeHexTitle(m_state.title).c_str());
        overlay.InsertEndChild(time);
        overlay.InsertEndChild(title);
        video.InsertEndChild(overlay);
        root.InsertEndChild(video);
        return PrintCompact(root);
    }
    default:
        return std::nullopt;
    }
}

} // namespace vx::camsim
