#pragma once
// The main window's state that the core reads and writes from its threads. The window owns
// the widgets; these words stand for what the core must know of them, so no background
// thread ever asks a widget. Single words, written by one thread and read by others.

#include <atomic>
#include <cstdint>

namespace vx::access {

struct WindowState final {
    // 1 while a command runs and the command controls are disabled.
    std::atomic<int32_t> busy{0};
    // 1 from the start of a search until its logins have finished.
    std::atomic<int32_t> searchLogin{0};
    // 1 when the user interface is English.
    std::atomic<int32_t> languageEnglish{0};
    // Index of the upload-type box: 0 configuration file, 1 audio file.
    std::atomic<int32_t> uploadTypeIndex{1};
    // 1 while the image test window is open; login outcomes then go to its own list.
    std::atomic<int32_t> imageTestMode{0};
    // Row updates of the address column since the last configuration run started.
    std::atomic<int32_t> addressUpdateCount{0};
};

inline constexpr int32_t UploadTypeAudio = 1;

} // namespace vx::access
