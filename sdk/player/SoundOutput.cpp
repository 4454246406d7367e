/*
 * Carries 16-bit mono samples from decoding threads to one Qt audio sink through a shared buffer.
 * push() appends under the buffer's lock and trims to half a second. When the rate differs from
 * the sink's, push() queues StartSink() on the application's thread, and g_sinkRequested keeps
 * that to one pending request. The sink pulls through PullSource, which takes what waits and pads
 * the rest with zeros. Once no usable device was found, g_noDevice makes push() drop everything.
 */
#include "sdk/player/SoundOutput.h"

#include "platform/QueuedCall.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

namespace vx::player {
namespace {

constexpr uint32_t DefaultRate = 8000;

// The samples between the decoding threads and the sink.
struct SampleBuffer {
    std::mutex lock;
    std::deque<int16_t> samples;
    uint32_t rate = DefaultRate;
    std::atomic<uint64_t> dropped{0};
};

SampleBuffer& Buffer()
{
    static SampleBuffer buffer;
    return buffer;
}

// What the sink pulls: the waiting samples, then silence, so the device never runs dry and
// stops.
class PullSource final : public QIODevice {
public:
    PullSource() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        SampleBuffer& buffer = Buffer();
        // Counted in whole samples: an odd maxSize loses its last byte, and the full want × 2
        // bytes are always returned, silence included, so the sink never sees an end of data.
        const size_t want = static_cast<size_t>(maxSize) / sizeof(int16_t);
        std::lock_guard guard(buffer.lock);
        const size_t have = std::min(want, buffer.samples.size());
        auto* out = reinterpret_cast<int16_t*>(data);
        std::copy_n(buffer.samples.begin(), have, out);
        buffer.samples.erase(buffer.samples.begin(), buffer.samples.begin() + static_cast<std::ptrdiff_t>(have));
        std::fill(out + have, out + want, int16_t{0});
        return static_cast<qint64>(want * sizeof(int16_t));
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

// Lives on the application's thread as the application's child, so it ends with it.
class SinkHolder final : public QObject {
public:
    explicit SinkHolder(QObject* parent) : QObject(parent) {}
    ~SinkHolder() override
    {
        if (sink)
            sink->stop();
    }

    std::unique_ptr<PullSource> source;
    std::unique_ptr<QAudioSink> sink;
    uint32_t rate = 0;
};

QPointer<SinkHolder> g_holder; // application's thread only
std::atomic<bool> g_sinkRequested{false};
std::atomic<uint32_t> g_sinkRate{0};
std::atomic<bool> g_noDevice{false};

void StartSink(uint32_t rate)
{
    // Cleared first, so a rate change pushed while this call runs can queue another start.
    g_sinkRequested = false;
    if (!g_holder)
        g_holder = new SinkHolder(QCoreApplication::instance());
    SinkHolder& holder = *g_holder;
    if (holder.sink && holder.rate == rate)
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(rate));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isNull() || !device.isFormatSupported(format)) {
        g_noDevice = true;
        return;
    }
    if (holder.sink)
        holder.sink->stop();
    // The old sink goes before its source is replaced, so it never pulls from a freed PullSource.
    holder.sink.reset();
    holder.source = std::make_unique<PullSource>();
    holder.sink = std::make_unique<QAudioSink>(device, format);
    // rate / 5 samples is a fifth of a second: at 8000 Hz, 1600 samples or 3200 bytes.
    holder.sink->setBufferSize(static_cast<qsizetype>(rate / 5 * sizeof(int16_t)));
    holder.rate = rate;
    g_sinkRate = rate;
    holder.sink->start(holder.source.get());
}

} // namespace

SoundOutput& SoundOutput::instance()
{
    static SoundOutput output;
    return output;
}

void SoundOutput::push(const int16_t* samples, size_t count, uint32_t sampleRate)
{
    SampleBuffer& buffer = Buffer();
    if (sampleRate == 0 || sampleRate > 192000)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_noDevice) {
        buffer.dropped += count;
        return;
    }
    {
        std::lock_guard guard(buffer.lock);
        // Samples waiting at the old rate would play at the wrong speed, so they are discarded,
        // and they are not counted as dropped.
        if (buffer.rate != sampleRate) {
            buffer.samples.clear();
            buffer.rate = sampleRate;
        }
        buffer.samples.insert(buffer.samples.end(), samples, samples + count);
        // Half a second at the current rate: at 8000 Hz the limit is 4000, so pushing 1000 onto
        // 3500 waiting keeps the newest 4000 and adds 500 to dropped.
        const size_t limit = sampleRate / 2;
        if (buffer.samples.size() > limit) {
            const size_t excess = buffer.samples.size() - limit;
            buffer.samples.erase(buffer.samples.begin(), buffer.samples.begin() + static_cast<std::ptrdiff_t>(excess));
            buffer.dropped += excess;
        }
    }
    // Only the first push after a rate change queues StartSink; later ones see the request pending
    // until StartSink clears the flag.
    if (g_sinkRate != sampleRate && !g_sinkRequested.exchange(true))
        vx::platform::InvokeQueued(app, [sampleRate] { StartSink(sampleRate); });
}

void SoundOutput::clear()
{
    SampleBuffer& buffer = Buffer();
    std::lock_guard guard(buffer.lock);
    buffer.samples.clear();
}

uint64_t SoundOutput::dropped() const
{
    return Buffer().dropped;
}

} // namespace vx::player
