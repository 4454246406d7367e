/*
 * Builds the HTML of the camera pages. shown turns the GBK fields into UTF-8, row and page wrap
 * the values, and EscapeHtml escapes each value placed in markup. Address, MAC, firmware and clock
 * are inserted without any GBK conversion.
 */
#include "camsim/CameraWebPages.h"

#include "camsim/TextCodec.h"

namespace vx::camsim {
namespace {

// GBK text as UTF-8; bytes that are not GBK show as their hex encoding rather than as mojibake.
std::string shown(const std::string& gbk)
{
    std::string utf8;
    // Falling back to hex keeps the page valid UTF-8 when the bytes do not decode as GBK.
    return GbkToUtf8(gbk, utf8) ? utf8 : EncodeHexTitle(gbk);
}

std::string row(const char* name, const std::string& utf8)
{
    return "<tr><th>" + std::string(name) + "</th><td>" + EscapeHtml(utf8) + "</td></tr>\n";
}

std::string page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + EscapeHtml(title) +
           "</title></head>\n<body>\n" + body + "</body></html>\n";
}

} // namespace

std::string EscapeHtml(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    // Works byte by byte: the bytes of a multibyte UTF-8 sequence are never these ASCII
    // characters, so they pass through unchanged.
    for (char c : utf8) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string CameraPagePath(const std::string& ip) { return "/camera/" + ip; }

std::string CameraPageHtml(const CameraPageState& camera)
{
    std::string body = "<h1>" + EscapeHtml(shown(camera.type)) + " " + EscapeHtml(shown(camera.serial)) + "</h1>\n<table>\n";
    body += row("Model", shown(camera.type));
    body += row("Serial number", shown(camera.serial));
    body += row("Address", camera.ip);
    body += row("MAC address", camera.mac);
    body += row("Firmware", camera.firmware);
    body += row("Clock", camera.clock);
    body += row("Title", shown(camera.title));
    // An offline camera is shown as "restarting".
    body += row("State", camera.online ? "online" : "restarting");
    body += "</table>\n";
    return page(shown(camera.serial), body);
}

std::string CameraIndexHtml(const std::vector<CameraPageState>& cameras)
{
    std::string body = "<h1>Cameras</h1>\n<ul>\n";
    for (const CameraPageState& camera : cameras)
        body += "<li><a href=\"" + EscapeHtml(CameraPagePath(camera.ip)) + "\">" + EscapeHtml(camera.ip) + "</a> " +
                EscapeHtml(shown(camera.serial)) + "</li>\n";
    body += "</ul>\n";
    return page("Cameras", body);
}

} // namespace vx::camsim
