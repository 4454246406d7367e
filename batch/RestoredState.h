#pragma once
// The read-back of a restore: the camera's title (500), language (206) and product name (201)
// must be those its factory defaults name (ReadFactoryDefaults). The reads go over a session of
// the verifier's own (RestartVerifier.h): the login with the factory password is part of the proof.

#include "access/ReadBack.h"
#include "batch/ReadBackVerdict.h"

#include <stop_token>

namespace vx::batch {

struct RestoredStateReads {
    vx::access::ReadAnswer factory;    // <FactoryDefaults Title="hex" Language=".." ProductName=".." .../>
    vx::access::ReadAnswer media;      // <MediaConfig><Video><Overlay><TitleOverlay Title="hex"/>...
    vx::access::ReadAnswer language;   // <MiscConfig Language=".."/>
    vx::access::ReadAnswer deviceInfo; // <DeviceInfo ProductName=".." .../>

    // A read that got no reply at all (the camera may still be restarting): worth another try.
    // A refused read is an answer.
    bool anyUnanswered() const;
};

// The four reads on `handle`, in that order; the reads after one without a reply are not made.
RestoredStateReads ReadRestoredState(vx::access::ReadBackBox& box, int handle, std::stop_token stop);

// Verified when every attribute equals the factory's (the title compared as the bytes it
// encodes); Differs at the first that does not ("Title", "Language", "ProductName"); Unanswered
// when a read has no usable answer or lacks its attribute.
ReadBackVerdict CheckRestoredState(const RestoredStateReads& reads);

} // namespace vx::batch
