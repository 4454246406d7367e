#pragma once
// One port's sound, decoded to 16-bit mono samples for the sound output: G.711 µ-law or A-law
// (the network SDK's description, or an RTSP session's PCMU/PCMA) through the library's own
// tables, or AAC from an RTSP session through libavcodec (its channels mixed to one).
//
// Not thread-safe: the port calls it under its queue lock.

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;

namespace vx::player {

class AudioDecoder final {
public:
    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // G.711 at `sampleRate` (4000-48000 Hz); an IP_ZKW_ result.
    int openG711(bool muLaw, uint32_t sampleRate);
    // An RTSP session's audio stream: PCMU, PCMA (one channel) or AAC.
    int open(const AVCodecParameters& parameters);
    bool isOpen() const { return m_kind != Kind::None; }
    void close();

    // Appends the samples of one block to `samples` and gives their rate; false when the
    // block does not decode (the samples of a damaged AAC frame are left out).
    bool decode(const uint8_t* data, int length, std::vector<int16_t>& samples, uint32_t& sampleRate);

private:
    enum class Kind { None, MuLaw, ALaw, Codec };
    void appendFrame(std::vector<int16_t>& samples);

    Kind m_kind = Kind::None;
    uint32_t m_sampleRate = 0;
    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
};

} // namespace vx::player
