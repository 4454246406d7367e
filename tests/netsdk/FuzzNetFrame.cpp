// Fuzz target: a byte stream from a peer, as the SDK and the simulator read it. The input is
// fed to the frame reader in pieces whose sizes come from the input itself; every frame is
// decoded with every payload decoder, and a decoded stream description is turned into the
// SDK's stream header.

#include "sdk/netsdk/StreamReceiver.h"
#include "sdk/netsdk/wire/FileMessages.h"
#include "sdk/netsdk/wire/Frame.h"
#include "sdk/netsdk/wire/LabInfo.h"
#include "sdk/netsdk/wire/Messages.h"
#include "sdk/netsdk/wire/StreamMessages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace vx::netsdk::wire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameReader reader;
    size_t at = 0;
    while (at < size) {
        const size_t piece = std::min<size_t>({size - at, static_cast<size_t>(data[at] % 64) + 1, reader.room()});
        if (piece == 0 || !reader.append(data + at, piece))
            break;
        at += piece;
        Frame frame;
        FrameReader::Result result;
        while ((result = reader.next(frame)) == FrameReader::Result::Frame) {
            Hello hello;
            Challenge challenge;
            LoginRequest login;
            LoginResult result2;
            ErrorMessage error;
            Request request;
            Reply reply;
            std::string text;
            LabNetwork network;
            Decode(frame.payload, hello);
            Decode(frame.payload, challenge);
            Decode(frame.payload, login);
            Decode(frame.payload, result2);
            Decode(frame.payload, error);
            Decode(frame.payload, request);
            Decode(frame.payload, reply);
            if (DecodeText(frame.payload, MaxLabInfoTextBytes, text))
                ParseLabInfo(text, network);
            FileBegin begin;
            FileAnswer answer;
            FileChunk chunk;
            FileProgress progress;
            FileResult fileResult;
            StreamOpen open;
            StreamHeader header;
            StreamBlock block;
            StreamEnd end;
            Decode(frame.payload, begin);
            Decode(frame.payload, answer);
            if (Decode(frame.payload, chunk) && (chunk.data.empty() || chunk.data.size() > MaxChunkBytes))
                __builtin_trap();
            Decode(frame.payload, progress);
            Decode(frame.payload, fileResult);
            Decode(frame.payload, open);
            if (Decode(frame.payload, header)) {
                const IP_NET_DVR_STREAM_HEADER made = vx::netsdk::MakeStreamHeader(header);
                if (made.video.configSize > sizeof made.video.config)
                    __builtin_trap();
            }
            if (Decode(frame.payload, block) && (block.data.empty() || block.data.size() > MaxBlockBytes))
                __builtin_trap();
            Decode(frame.payload, end);
        }
        if (result == FrameReader::Result::Bad)
            break;
    }
    return 0;
}
