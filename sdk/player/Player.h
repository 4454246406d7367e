#pragma once
// The player library: decodes and renders live streams, one independent instance per port
// (an integer the caller chooses). C API; every call returns a 32-bit result that callers
// ignore. This first part holds the library's start; the stream calls (open, play, input of
// video and audio blocks, sound, stop) come with the live view.

#include <cstdint>

extern "C" {

// Once at start-up, right after the network SDK's start.
int32_t IP_ZKW_Init();

}
