#include "resources/StringTables.h"

#include "resources/ModuleFileCheck.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

namespace vx::res {
namespace {

struct ActiveTable {
    std::mutex lock;
    std::unordered_map<uint32_t, QString> texts;
    bool english = false;
};

void fill(std::unordered_map<uint32_t, QString>& texts, std::span<const VxStringEntry> entries)
{
    for (const VxStringEntry& e : entries)
        if (e.utf8)
            texts[e.id] = QString::fromUtf8(e.utf8);
}

ActiveTable& active()
{
    static ActiveTable* table = [] {
        auto* t = new ActiveTable;
        fill(t->texts, ChineseStrings());
        return t;
    }();
    return *table;
}

} // namespace

bool LoadEnglishModule(const std::string& path)
{
    // A damaged module must mean the built-in texts, never a crash or a hang in the loader:
    // the file is checked first, and exactly the checked file is loaded.
    std::string reason;
    const int fd = OpenCheckedModule(path, reason);
    if (fd < 0)
        return false;
    // The module stays loaded for the life of the process, as a resource module does.
    void* module = dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    if (!module)
        return false;
    auto table = reinterpret_cast<VxStringTableFunction>(dlsym(module, VX_STRING_TABLE_SYMBOL));
    size_t count = 0;
    const VxStringEntry* entries = table ? table(&count) : nullptr;
    if (!entries || count == 0 || count > 100000) {
        dlclose(module);
        return false;
    }
    std::unordered_map<uint32_t, QString> texts;
    fill(texts, ChineseStrings());
    fill(texts, {entries, count});
    ActiveTable& t = active();
    std::lock_guard guard(t.lock);
    t.texts = std::move(texts);
    t.english = true;
    return true;
}

void UseBuiltInStrings()
{
    ActiveTable& t = active();
    std::lock_guard guard(t.lock);
    t.texts.clear();
    fill(t.texts, ChineseStrings());
    t.english = false;
}

bool EnglishModuleActive()
{
    ActiveTable& t = active();
    std::lock_guard guard(t.lock);
    return t.english;
}

QString LoadText(uint32_t id)
{
    ActiveTable& t = active();
    std::lock_guard guard(t.lock);
    const auto it = t.texts.find(id);
    return it == t.texts.end() ? QString() : it->second;
}

} // namespace vx::res
