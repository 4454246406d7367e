#include "cli/LabSimulator.h"

#include "platform/NetGuard.h"
#include "sdk/netsdk/LabNetworkSource.h"
#include "sdk/netsdk/Transport.h"

#include <cstdlib>

namespace vx::cli {
namespace {

// As long as the SDK gives the simulator to describe the lab's PC.
constexpr int AnswerWallMs = 3000;

} // namespace

bool LabSimulatorAnswers(std::string& error)
{
    const char* lab = std::getenv("VEXMUND_LAB");
    if (!lab || !*lab)
        return true;
    uint32_t ip = 0;
    uint16_t port = 0;
    if (!vx::netsdk::ParseHostPort(lab, ip, port)) {
        error = std::string("VEXMUND_LAB=") + lab + " is not HOST:PORT of the camera simulator";
        return false;
    }
    // The SDK refuses such an address too; nothing is sent to it from here either.
    if (!vx::platform::NetGuardAllows(ip)) {
        error = std::string("VEXMUND_LAB=") + lab + " is outside 127.0.0.0/8, which VEXMUND_NET_GUARD=loopback forbids";
        return false;
    }
    vx::netsdk::wire::LabNetwork network;
    if (!vx::netsdk::FetchLabNetwork(ip, port, AnswerWallMs, network)) {
        error = std::string("the camera simulator at ") + lab + " (VEXMUND_LAB) does not answer";
        return false;
    }
    return true;
}

} // namespace vx::cli
