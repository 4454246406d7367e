// Fuzz target: a byte stream from a peer, as the SDK and the simulator read it. The input is
// fed to the frame reader in pieces whose sizes come from the input itself; every frame is
// decoded with every payload decoder.

#include "sdk/netsdk/wire/Frame.h"
#include "sdk/netsdk/wire/LabInfo.h"
#include "sdk/netsdk/wire/Messages.h"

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
        }
        if (result == FrameReader::Result::Bad)
            break;
    }
    return 0;
}
