#pragma once
// The document that sets a camera's clock (request 1005): the PC's local time, with a fixed
// time zone value that does not depend on the PC's zone. Byte for byte:
//   <REQUEST_PARAM\r\nTime="YYYYMMDD hh:mm:ss"\r\nTimeZone="4800"\n/>

#include <ctime>
#include <string>

namespace vx::batch {

std::string TimeDocument(const std::tm& localTime);
// The PC's local time now.
std::tm LocalTimeNow();
// From the PC's local time now.
std::string TimeDocumentNow();

} // namespace vx::batch
