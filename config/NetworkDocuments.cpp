// The network sections: Ethernet, cloud platform, FTP, SMTP, streaming, platform access,
// PPTP and GB28181. Values are sent as the record holds them; no range is checked here.
#include "config/DocumentFields.h"
#include "config/SectionDocuments.h"

#include <tinyxml.h>

namespace vx::config {

using vx::settings::ConfigSettings;

// Document 325. Addresses go through SetField, so each is cut at its first zero byte and at most
// 255 bytes. DHCP and MTU are sent as integers without checks.
void BuildLanDocument(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& lan = block.lan;
    TiXmlElement root("LANConfig");
    SetField(root, "IPAddress", lan.IPAddress);
    SetField(root, "Netmask", lan.Netmask);
    SetField(root, "Gateway", lan.Gateway);
    SetField(root, "DNS1", lan.DNS1);
    SetField(root, "DNS2", lan.DNS2);
    SetInt(root, "AllNetConnectEnable", lan.AllNetConnectEnable);
    SetInt(root, "DHCP", lan.DHCP);
    SetInt(root, "MTU", lan.MTU);
    AddDocument(out, 325, root);
}

// Document 335 carries only the enable flag.
void BuildP2pDocument(const ConfigSettings& block, SectionDocuments& out)
{
    TiXmlElement root("P2PConfig");
    SetInt(root, "Enable", block.p2p.Enable);
    AddDocument(out, 335, root);
}

// Document 421 holds every account slot, filled or empty, each as an FTPConfig child with its
// zero-based Index. The read-back comparison matches these children by order, so the loop order
// must stay the index order.
void BuildFtpDocument(const ConfigSettings& block, SectionDocuments& out)
{
    TiXmlElement root("FTPList");
    for (int index = 0; index < vx::settings::FtpAccountSettings::kAccountCount; ++index) {
        const auto& account = block.ftp.accounts[index];
        TiXmlElement& entry = AddChild(root, "FTPConfig");
        SetInt(entry, "Index", index);
        SetField(entry, "ServerIP", account.ServerIP);
        SetInt(entry, "ServerPort", account.ServerPort);
        SetField(entry, "Username", account.Username);
        SetField(entry, "Password", account.Password);
        SetField(entry, "FilePath", account.FilePath);
    }
    AddDocument(out, 421, root);
}

// Document 422: the server and login fields are root attributes. Each recipient becomes an
// SMTPConfig child with a zero-based Index, and all kRecipientCount slots are sent.
void BuildSmtpDocument(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& mail = block.mail;
    TiXmlElement root("SMTPList");
    SetField(root, "ServerIP", mail.ServerIP);
    SetInt(root, "ServerPort", mail.ServerPort);
    SetInt(root, "Auth", mail.Auth);
    SetField(root, "Username", mail.Username);
    SetField(root, "Password", mail.Password);
    SetField(root, "FromEmail", mail.FromEmail);
    for (int index = 0; index < vx::settings::MailSettings::kRecipientCount; ++index) {
        const auto& recipient = mail.recipients[index];
        TiXmlElement& entry = AddChild(root, "SMTPConfig");
        SetInt(entry, "Index", index);
        SetField(entry, "ToEmail", recipient.ToEmail);
        SetField(entry, "CcEmail", recipient.CcEmail);
        SetField(entry, "Subject", recipient.Subject);
    }
    AddDocument(out, 422, root);
}

// Document 620 nests the port and transport values in a single StreamAccess child. A difference
// there is reported as "MediaStreamConfig.StreamAccess.<name>".
void BuildStreamDocument(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& stream = block.stream;
    TiXmlElement root("MediaStreamConfig");
    TiXmlElement& access = AddChild(root, "StreamAccess");
    SetInt(access, "Auth", stream.Auth);
    SetInt(access, "VideoPort", stream.VideoPort);
    SetInt(access, "RTPOverRTSP", stream.RTPOverRTSP);
    SetInt(access, "PTZPort", stream.PTZPort);
    SetInt(access, "WEBPort", stream.WEBPort);
    SetInt(access, "RTPPacketSize", stream.RTPPacketSize);
    AddDocument(out, 620, root);
}

// Document 670: the server fields sit under the ParnixConfig child rather than on the root.
void BuildPlatformDocument(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& platform = block.platform;
    TiXmlElement root("PlatformConfig");
    TiXmlElement& server = AddChild(root, "ParnixConfig");
    SetInt(server, "Enable", platform.Enable);
    SetField(server, "Server", platform.Server);
    SetInt(server, "Port", platform.Port);
    SetField(server, "Username", platform.Username);
    SetField(server, "Password", platform.Password);
    AddDocument(out, 670, root);
}

// Document 334. Enable, MTU and MPPE are integers; the server and login are text fields.
void BuildPptpDocument(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& pptp = block.pptp;
    TiXmlElement root("PPTPConfig");
    SetInt(root, "Enable", pptp.Enable);
    SetField(root, "Server", pptp.Server);
    SetField(root, "Username", pptp.Username);
    SetField(root, "Password", pptp.Password);
    SetInt(root, "MTU", pptp.MTU);
    SetInt(root, "MPPE", pptp.MPPE);
    AddDocument(out, 334, root);
}

// Document 336. Expires and the identifiers are text fields sent through SetField, not integers,
// so they are cut like any other stored text.
void BuildGb28181Document(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& gb = block.gb28181;
    TiXmlElement root("GB28181");
    SetInt(root, "Enable", gb.Enable);
    SetInt(root, "DevPort", gb.DevPort);
    SetField(root, "ServerID", gb.ServerID);
    SetField(root, "ServerName", gb.ServerName);
    SetField(root, "ServerIP", gb.ServerIP);
    SetInt(root, "ServerPort", gb.ServerPort);
    SetField(root, "DevName", gb.DevName);
    SetField(root, "DevID", gb.DevID);
    SetField(root, "Passwd", gb.Passwd);
    SetField(root, "Expires", gb.Expires);
    SetInt(root, "KeepAlive", gb.KeepAlive);
    SetInt(root, "KeepAliveNum", gb.KeepAliveNum);
    SetInt(root, "StreamIdx", gb.StreamIdx);
    SetField(root, "AlarmID", gb.AlarmID);
    AddDocument(out, 336, root);
}

} // namespace vx::config
