#pragma once

// The interface of every class that reads itself from an XML element and
// writes itself as XML text. Its codes are the ones XML readers report, and
// the readers of other subsystems reuse them.

#include <ostream>
#include <string>

#include "GLibXML.h"
#include "GTypes.h"

class GLibXMLSerializable
{
public:
    static const TUInt32 kWrongNodeType = 0x01001008;
    static const TUInt32 kWrongElementName = 0x02001008;
    static const TUInt32 kInvalidTextContent = 0x03001008;
    static const TUInt32 kInvalidAttribute = 0x04001008;
    static const TUInt32 kInvalidChildElement = 0x05001008;
    static const TUInt32 kInvalidCDATASection = 0x06001008;
    static const TUInt32 kInvalidChildNode = 0x07001008;
    static const TUInt32 kMissingRequiredAttribute = 0x08001008;
    static const TUInt32 kMissingRequiredChildElement = 0x09001008;
    static const TUInt32 kInvalidAttributeContent = 0x0A001008;
    static const TUInt32 kRequiredTextIsBlank = 0x0B001008;

    virtual ~GLibXMLSerializable() = default;

    // Reads the object from the element; 0 or an error code.
    virtual TUInt32 SetFromXMLNode(GLibXMLNode node) = 0;

    // Writes the object as XML text with prefix in front of every element
    // name; with indent, tabs by level and line feeds. Returns stream.
    virtual std::ostream& WriteToXMLStream(std::ostream& stream, std::string prefix, bool indent,
                                           short level) const = 0;
};
