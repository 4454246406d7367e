#include "sdk/onvif/SoapFault.h"

#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/XmlTree.h"

namespace vx::onvif {
namespace {

// Subcodes nest one in another; a fault is a few levels deep at most, the bound keeps a
// hostile chain from growing the list (the document depth is bounded already).
constexpr size_t MaxSubcodes = 8;

} // namespace

OnvifError ReadSoapFault(pugi::xml_node fault)
{
    OnvifError error;
    error.status = OnvifStatus::SoapFault;
    const pugi::xml_node code = Child(fault, ns::Soap, "Code");
    const pugi::xml_node codeValue = Child(code, ns::Soap, "Value");
    if (codeValue)
        error.faultCode = ResolveQName(codeValue, TrimmedText(codeValue));
    for (pugi::xml_node subcode = Child(code, ns::Soap, "Subcode");
         subcode && error.faultSubcodes.size() < MaxSubcodes; subcode = Child(subcode, ns::Soap, "Subcode")) {
        const pugi::xml_node value = Child(subcode, ns::Soap, "Value");
        if (!value)
            break;
        error.faultSubcodes.push_back(ResolveQName(value, TrimmedText(value)));
    }
    const pugi::xml_node reasonText = Descend(fault, {{ns::Soap, "Reason"}, {ns::Soap, "Text"}});
    error.message = TrimmedText(reasonText);
    return error;
}

} // namespace vx::onvif
