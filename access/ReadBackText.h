#pragma once
// The row's text for an accepted change whose read-back failed: "写入成功，回读不一致: ATTRIBUTE"
// naming the first attribute that differs, or "写入成功，回读无应答" when the read went unanswered.

#include <QString>

#include <string_view>

namespace vx::access {

QString ReadBackFailureText(std::string_view differingAttribute);

} // namespace vx::access
