#pragma once
// The read codes of read-back (docs/protocol.md, "Read-back"): GetDVRConfig requests with
// which the tool reads a camera's state after it accepted a change. The tool defines the same
// values in access/ReadBack.h (tests/camsim/ReadBackTest.cpp checks that they agree).
//   0x100000 + C   the last accepted document of configuration code C (its first root)
//   0x200000 + C   the same for the second root of a code that has two (522: MediaConfig)
//   0x100000 + 1096  the camera's factory settings
//   0x300001, 0x300002  the stored configuration and audio files

namespace vx::camsim {

inline constexpr int ReadCodeBase = 0x100000;
inline constexpr int SecondRootReadBase = 0x200000;
inline constexpr int StoredFileReadBase = 0x300000;
inline constexpr int ReadFactoryDefaults = ReadCodeBase + 1096;
inline constexpr int ReadStoredConfigFile = StoredFileReadBase + 1;
inline constexpr int ReadStoredAudioFile = StoredFileReadBase + 2;

// Every code from 0x100000 up is a read; those the camera does not know are refused.
constexpr bool IsReadCode(int code) { return code >= ReadCodeBase; }

} // namespace vx::camsim
