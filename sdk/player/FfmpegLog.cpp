#include "sdk/player/FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vx::player {
namespace {

std::atomic<LogSink> g_sink{nullptr};
std::once_flag g_installed;

bool EndsUrl(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\0';
}

// Removes "user:password@" after every "://".
std::string RemoveUserInfo(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    for (;;) {
        const size_t scheme = text.find("://", at);
        if (scheme == std::string_view::npos) {
            out.append(text.substr(at));
            return out;
        }
        const size_t authority = scheme + 3;
        size_t end = authority;
        while (end < text.size() && !EndsUrl(text[end]))
            ++end;
        const size_t lastAt = text.substr(authority, end - authority).rfind('@');
        out.append(text.substr(at, authority - at));
        at = lastAt == std::string_view::npos ? authority : authority + lastAt + 1;
    }
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[at + k])) != std::tolower(static_cast<unsigned char>(word[k])))
            return false;
    return true;
}

// Replaces the value of every "Authorization:" header (Basic carries the password in Base64).
std::string RemoveAuthorization(std::string_view text)
{
    static constexpr std::string_view Header = "authorization:";
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        if (StartsWithNoCase(text, at, Header)) {
            out.append(text.substr(at, Header.size()));
            out.append(" (removed)");
            at += Header.size();
            while (at < text.size() && text[at] != '\r' && text[at] != '\n')
                ++at;
            continue;
        }
        out.push_back(text[at++]);
    }
    return out;
}

void FilteredLog(void* context, int level, const char* format, va_list arguments)
{
    if (level > av_log_get_level())
        return;
    // FFmpeg's own line state: a line may come in several calls.
    static thread_local int printPrefix = 1;
    char line[2048];
    va_list copy;
    va_copy(copy, arguments);
    av_log_format_line2(context, level, format, copy, line, sizeof line, &printPrefix);
    va_end(copy);
    const std::string clean = RemoveCredentials(line);
    if (const LogSink sink = g_sink.load())
        sink(clean);
    else
        std::fputs(clean.c_str(), stderr);
}

int LevelFromEnvironment()
{
    const char* value = std::getenv("VEXMUND_FFMPEG_LOG");
    if (!value)
        return AV_LOG_QUIET;
    static constexpr struct {
        const char* name;
        int level;
    } Levels[] = {{"error", AV_LOG_ERROR}, {"warning", AV_LOG_WARNING}, {"info", AV_LOG_INFO},
                  {"verbose", AV_LOG_VERBOSE}, {"debug", AV_LOG_DEBUG}};
    for (const auto& entry : Levels)
        if (std::strcmp(value, entry.name) == 0)
            return entry.level;
    return AV_LOG_QUIET;
}

} // namespace

std::string RemoveCredentials(std::string_view text)
{
    return RemoveAuthorization(RemoveUserInfo(text));
}

void InstallFilteredLog()
{
    std::call_once(g_installed, [] {
        av_log_set_callback(FilteredLog);
        av_log_set_level(LevelFromEnvironment());
    });
}

void SetLogSink(LogSink sink)
{
    g_sink.store(sink);
}

} // namespace vx::player
