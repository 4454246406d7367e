// SOAP 1.2 envelopes: a built request reads back, and faults become errors with their code,
// subcodes and reason, whatever prefixes the device uses.
#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/SoapEnvelope.h"

#include <gtest/gtest.h>

namespace vx::onvif {
namespace {

// An empty header argument must produce no Header element. The tds prefix in the body must resolve
// to the device namespace, so BuildEnvelope has to declare it.
TEST(OnvifSoapEnvelope, BuiltRequestReadsBack)
{
    const std::string xml = BuildEnvelope("", "<tds:GetDeviceInformation/>");
    OnvifResult<ParsedEnvelope> parsed = ParseEnvelope(xml);
    ASSERT_TRUE(parsed.ok()) << parsed.error.describe();
    EXPECT_FALSE(parsed.value.header);
    EXPECT_TRUE(IsElement(parsed.value.content, ns::Device, "GetDeviceInformation"));
    // xml.root() is the Envelope element itself, in the SOAP 1.2 namespace.
    EXPECT_TRUE(IsElement(parsed.value.xml.root(), ns::Soap, "Envelope"));
}

// Three inputs are XML but not SOAP 1.2 envelopes: a wrong envelope namespace, a Header with no
// Body, and an HTML page. All three are reported as XmlMalformed, with no status of their own.
TEST(OnvifSoapEnvelope, RefusesWhatIsNoSoap12Envelope)
{
    const struct {
        const char* name;
        const char* xml;
    } cases[] = {
        {"SOAP 1.1", "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Body/></s:Envelope>"},
        {"no body", "<s:Envelope xmlns:s='http://www.w3.org/2003/05/soap-envelope'><s:Header/></s:Envelope>"},
        {"html", "<html><body>Login</body></html>"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(ParseEnvelope(item.xml).error.status, OnvifStatus::XmlMalformed) << item.name;
}

// Faults come back as a SoapFault error rather than content. Each Value's prefix is resolved
// against the declarations in scope, whether on the root, on Fault as e is in the second case, or
// through a default namespace alongside s. Nested Subcode elements give the list outermost first.
TEST(OnvifSoapFault, ReadsCodeSubcodesAndReason)
{
    const struct {
        const char* name;
        const char* xml;
        QualifiedName code;
        std::vector<QualifiedName> subcodes;
        const char* reason;
    } cases[] = {
        {"not authorized, usual prefixes",
         R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:ter="http://www.onvif.org/ver10/error">
  <env:Body><env:Fault>
    <env:Code><env:Value>env:Sender</env:Value>
      <env:Subcode><env:Value>ter:NotAuthorized</env:Value></env:Subcode></env:Code>
    <env:Reason><env:Text xml:lang="en">Sender not Authorized</env:Text></env:Reason>
  </env:Fault></env:Body></env:Envelope>)",
         {ns::Soap, "Sender"},
         {{ns::Error, "NotAuthorized"}},
         "Sender not Authorized"},
        {"nested subcodes, other prefixes",
         R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope">
  <SOAP-ENV:Body><SOAP-ENV:Fault xmlns:e="http://www.onvif.org/ver10/error">
    <SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value>
      <SOAP-ENV:Subcode><SOAP-ENV:Value>e:InvalidArgVal</SOAP-ENV:Value>
        <SOAP-ENV:Subcode><SOAP-ENV:Value>e:InvalidIPv4Address</SOAP-ENV:Value></SOAP-ENV:Subcode>
      </SOAP-ENV:Subcode></SOAP-ENV:Code>
    <SOAP-ENV:Reason><SOAP-ENV:Text xml:lang="en">The suggested IPv4 address is invalid</SOAP-ENV:Text></SOAP-ENV:Reason>
  </SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>)",
         {ns::Soap, "Sender"},
         {{ns::Error, "InvalidArgVal"}, {ns::Error, "InvalidIPv4Address"}},
         "The suggested IPv4 address is invalid"},
        {"receiver fault without subcode, default namespace",
         R"(<Envelope xmlns="http://www.w3.org/2003/05/soap-envelope" xmlns:s="http://www.w3.org/2003/05/soap-envelope">
  <Body><Fault><Code><Value>s:Receiver</Value></Code><Reason><Text>Busy</Text></Reason></Fault></Body></Envelope>)",
         {ns::Soap, "Receiver"},
         {},
         "Busy"},
    };
    // SCOPED_TRACE names the failing case; the expected message is the Reason text alone.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const OnvifError error = ParseEnvelope(item.xml).error;
        EXPECT_EQ(error.status, OnvifStatus::SoapFault);
        EXPECT_EQ(error.faultCode, item.code);
        EXPECT_EQ(error.faultSubcodes, item.subcodes);
        EXPECT_EQ(error.message, item.reason);
    }
}

// The reply binds the error namespace to x, yet describe() writes ter:NotAuthorized and
// env:Sender. The description therefore uses a fixed prefix per namespace, not the reply's.
TEST(OnvifSoapFault, DescribesTheFaultForALog)
{
    const OnvifError error = ParseEnvelope(
        R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:x="http://www.onvif.org/ver10/error">
<env:Body><env:Fault><env:Code><env:Value>env:Sender</env:Value><env:Subcode><env:Value>x:NotAuthorized</env:Value>
</env:Subcode></env:Code><env:Reason><env:Text>Sender not Authorized</env:Text></env:Reason></env:Fault></env:Body>
</env:Envelope>)")
                                 .error;
    // hasOnvifSubcode is asked only for local names; here NotAuthorized is present and
    // InvalidArgVal is absent.
    EXPECT_TRUE(error.hasOnvifSubcode("NotAuthorized"));
    EXPECT_FALSE(error.hasOnvifSubcode("InvalidArgVal"));
    EXPECT_EQ(error.describe(), "SOAP fault env:Sender/ter:NotAuthorized: Sender not Authorized");
}

} // namespace
} // namespace vx::onvif
