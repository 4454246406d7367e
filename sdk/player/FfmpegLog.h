#pragma once
// FFmpeg's log, filtered. An RTSP session carries the camera's account in its URL
// (rtsp://user:password@host/...) and, at FFmpeg's debug level, in the Authorization header of
// every request it prints; neither may reach a log. The library installs one av_log callback
// for the whole process that removes both from every line before it is written (standard
// error), and writes only what the log level lets through.
//
// The level is AV_LOG_QUIET unless VEXMUND_FFMPEG_LOG names one of FFmpeg's levels ("error",
// "warning", "info", "verbose", "debug"): the decoders would otherwise print a line for every
// damaged picture of every stream.

#include <string>
#include <string_view>

namespace vx::player {

// `text` with the user information of every URL in it removed ("rtsp://a:b@h/p" becomes
// "rtsp://h/p") and the value of every "Authorization:" header replaced. A password may hold
// characters a URL should have encoded ('/', '@', ':'), so the user information is taken to
// run to the last '@' before the URL's end (white space, a quote or angle bracket, the end):
// an '@' in a path removes a little more, never less.
std::string RemoveCredentials(std::string_view text);

// Installs the filtered callback and sets the level (once; later calls do nothing).
void InstallFilteredLog();

// Where the filtered lines go (standard error unless a test replaces it; null restores that).
using LogSink = void (*)(const std::string& line);
void SetLogSink(LogSink sink);

} // namespace vx::player
