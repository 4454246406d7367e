#pragma once
// The compact text form in which cameras send their documents: no declaration, no whitespace
// between elements (TinyXML's stream printing).

#include <string>

class TiXmlNode;

namespace vx::camsim {

std::string PrintCompact(const TiXmlNode& node);

} // namespace vx::camsim
