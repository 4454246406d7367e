// Fuzz target: the profile ("INI") reader and writer on any file. The input is a section
// name, a key name (each up to the first zero byte) and the file's bytes. Reading never fails
// on any file; a value written is the value read back, whatever else the file holds.

#include "platform/PrivateProfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// A name the writer can place on a line of its own: letters, digits and '_', not empty.
bool plainName(std::string_view name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

std::string_view takeField(std::string_view& rest)
{
    const size_t zero = rest.find('\0');
    const std::string_view field = rest.substr(0, zero);
    rest.remove_prefix(zero == std::string_view::npos ? rest.size() : zero + 1);
    return field;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/vexmund-fuzz-profile-" + std::to_string(getpid()) + ".ini";
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view section = takeField(rest);
    const std::string_view key = takeField(rest);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
    }
    std::string value;
    vx::platform::GetPrivateProfileStringA(section, key, "default", value, path);
    vx::platform::GetPrivateProfileIntA(section, key, -1, path);
    if (plainName(section) && plainName(key)) {
        if (!vx::platform::WritePrivateProfileStringA(section, key, "written 42", path))
            __builtin_trap();
        if (!vx::platform::GetPrivateProfileStringA(section, key, "", value, path) || value != "written 42")
            __builtin_trap();
        if (vx::platform::GetPrivateProfileIntA(section, key, -1, path) != 0)
            __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
