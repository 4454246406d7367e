/*
 * Prints a TinyXML node in stream mode, without indentation or newlines, and returns the text.
 */
#include "camsim/CompactXml.h"

#include <tinyxml.h>

namespace vx::camsim {

std::string PrintCompact(const TiXmlNode& node)
{
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    node.Accept(&printer);
    return printer.CStr();
}

} // namespace vx::camsim
