#pragma once
// Converts an audio file (an MP3 prompt, or anything FFmpeg can read) into raw PCM samples
// without a header, the form in which a camera takes an audio file: 16-bit signed little-endian
// mono at 8000 samples per second by default. Widgets-free and Qt-free: the upload, the
// command-line tool pcmconv and the fuzz target call the same function.
//
// Every failure writes one message to standard error and returns 1; the output path is then
// left as it was. The samples are collected in memory (at most the output limit) and written
// through the project's atomic file write only when the conversion succeeded: an exclusive
// temporary name in the output's folder, no link followed, a FIFO, device or folder at the
// output refused. So a failed or interrupted conversion never leaves a partial file that a
// later upload would take for a finished one, and no name planted beside the output is
// written through. A conversion that yields no sample at all (a 0-second file, nothing
// decodable) is a failure too: an empty prompt is no prompt.
//
// Hostile inputs: the input must be a regular file (opened without blocking, so a FIFO fails
// at once); an input sample rate outside 1000..768000 Hz is refused (a WAV claiming 1 Hz made
// every sample thousands of output samples); the resampler works in slices of a frame whose
// output fits a fixed buffer, so memory does not grow with the rate ratio; and the output
// stops with a failure as soon as it would pass the largest audio file a camera takes.

#include <cstdint>
#include <string>

namespace vx::batch {

// The format the cameras take.
inline constexpr int PcmChannels = 1;
inline constexpr int PcmBits = 16;
inline constexpr int PcmRate = 8000;

// Output beyond this is refused: the largest audio file a camera takes (the SDK's limit for
// an audio transfer; 16 MiB is 17 minutes in the cameras' format), so a hostile file can fill
// neither the memory nor the disk with a prompt no camera would accept.
inline constexpr uint64_t PcmOutputLimitBytes = uint64_t{16} << 20;

// Input sample rates the conversion takes.
inline constexpr int PcmInputRateMin = 1000;
inline constexpr int PcmInputRateMax = 768000;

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
