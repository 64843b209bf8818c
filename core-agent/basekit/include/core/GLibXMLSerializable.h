#pragma once

// The interface of every class that reads itself from an XML element and
// writes itself as XML text. Its codes are the ones XML readers report, and
// the readers of other subsystems reuse them. An object reads or writes
// itself on one thread at a time; the parsed tree it reads from follows the
// rules of GLibXML.h.

#include <ostream>
#include <string>

#include "GErrorCodeTable.h"
#include "GLibXML.h"
#include "GTypes.h"

class GLibXMLSerializable
{
public:
    static const TUInt32 kWrongNodeType = FM_REGISTERED_ERROR_CODE(GLibXMLSerializable, kWrongNodeType);
    static const TUInt32 kWrongElementName = FM_REGISTERED_ERROR_CODE(GLibXMLSerializable, kWrongElementName);
    static const TUInt32 kInvalidTextContent =
        FM_REGISTERED_ERROR_CODE(GLibXMLSerializable, kInvalidTextContent);
    static const TUInt32 kInvalidAttribute = FM_REGISTERED_ERROR_CODE(GLibXMLSerializable, kInvalidAttribute);
    static const TUInt32 kInvalidChildElement =
        FM_REGISTERED_ERROR_CODE(GLibXMLSerializable, kInvalidChildElement);
    static const TUInt32 kInvalidCDATASection =
        FM_REGISTERED_ERROR_CODE(GLibXMLSerializable, kInvalidCDATASection);
    static const TUInt32 kInvalidChildNode = FM_REGISTERED_ERROR_CODE(GLibXMLSerializable, kInvalidChildNode);
    static const TUInt32 kMissingRequiredAttribute =
        FM_REGISTERED_ERROR_CODE(GLibXMLSerializable, kMissingRequiredAttribute);
    static const TUInt32 kMissingRequiredChildElement =
        FM_REGISTERED_ERROR_CODE(GLibXMLSerializable, kMissingRequiredChildElement);
    static const TUInt32 kInvalidAttributeContent =
        FM_REGISTERED_ERROR_CODE(GLibXMLSerializable, kInvalidAttributeContent);
    static const TUInt32 kRequiredTextIsBlank =
        FM_REGISTERED_ERROR_CODE(GLibXMLSerializable, kRequiredTextIsBlank);

    virtual ~GLibXMLSerializable() = default;

    // Reads the object from the element; 0 or an error code.
    virtual TUInt32 SetFromXMLNode(GLibXMLNode node) = 0;

    // Writes the object as XML text with prefix in front of every element
    // name; with indent, tabs by level and line feeds. Returns stream.
    virtual std::ostream& WriteToXMLStream(std::ostream& stream, std::string prefix, bool indent,
                                           short level) const = 0;
};
