#pragma once
// Converts an audio file (an MP3 prompt, or anything FFmpeg can read) into raw PCM samples
// without a header, the form in which a camera takes an audio file: 16-bit signed little-endian
// mono at 8000 samples per second by default. Widgets-free and Qt-free: the upload, the
// command-line tool pcmconv and the fuzz target call the same function.
//
// Every failure writes one message to standard error and returns 1; the output path is then
// left as it was. The samples are written to "<output>.part" first and moved into place only
// when the conversion succeeded, so a failed or interrupted conversion never leaves a partial
// file that a later upload would take for a finished one. A conversion that yields no sample at
// all (a 0-second file, nothing decodable) is a failure too: an empty prompt is no prompt.

#include <cstdint>
#include <string>

namespace vx::batch {

// The format the cameras take.
inline constexpr int PcmChannels = 1;
inline constexpr int PcmBits = 16;
inline constexpr int PcmRate = 8000;

// Output beyond this is refused: a prompt lasts seconds, and a hostile file must not fill the
// disk (512 MiB is over an hour of 44.1 kHz stereo 32-bit samples).
inline constexpr uint64_t PcmOutputLimitBytes = uint64_t{512} << 20;

// The failure that means the output's folder takes no new file (the upload says so in words).
inline constexpr const char* PcmCreateFailedMessage = "Error creating the output file";

// `channels` 1 gives mono, any other value stereo; `bits` 32 gives 32-bit signed samples, any
// other value 16-bit; `rate` is the output's samples per second (1..768000). Paths are UTF-8.
// Returns 0 on success, 1 on failure.
int ConvertAudioToPcm(const std::string& input, const std::string& output, int channels, int bits, int rate);

// The same, with the failure message handed back as well (empty on success) and an output cap.
int ConvertAudioToPcm(const std::string& input, const std::string& output, int channels, int bits, int rate,
                      std::string& message, uint64_t outputLimitBytes = PcmOutputLimitBytes);

} // namespace vx::batch
