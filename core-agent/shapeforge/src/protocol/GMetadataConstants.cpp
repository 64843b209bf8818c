/*
 * Expands one .def file twice under two meanings of FM_METADATA_NAME: first into a getter per
 * entry, then into a filter that gathers the names of one kind. An entry added there thus gets its
 * getter and its place in a list together. The file extensions are written out by hand instead.
 */
#include "GMetadataConstants.h"

#define FM_METADATA_NAME(kind, getter, text)         \
    const std::string& GMetadataConstants::getter()  \
    {                                                \
        static const std::string kText(text);        \
        return kText;                                \
    }
#include "GMetadataConstants.def"
#undef FM_METADATA_NAME

namespace
{
enum EKind
{
    kStyle,
    kFoundry,
    kClassification
};

std::vector<std::string> NamesOfKind(EKind wanted)
{
    std::vector<std::string> names;
// Each entry becomes an if on its kind, so the list keeps the order of the .def file; it is built
// anew on every call.
#define FM_METADATA_NAME(kind, getter, text) \
    if (kind == wanted)                      \
        names.push_back(GMetadataConstants::getter());
#include "GMetadataConstants.def"
#undef FM_METADATA_NAME
    return names;
}
}  // namespace

std::vector<std::string> GMetadataConstants::GetStyles()
{
    return NamesOfKind(kStyle);
}

std::vector<std::string> GMetadataConstants::GetFoundries()
{
    return NamesOfKind(kFoundry);
}

std::vector<std::string> GMetadataConstants::GetClassifications()
{
    return NamesOfKind(kClassification);
}

const std::string& GMetadataConstants::GetTrueTypeFileExtension()
{
    static const std::string kText(".ttf");
    return kText;
}

// Both OpenType flavours are stored as ".otf".
const std::string& GMetadataConstants::GetOpenTypeTrueTypeFileExtension()
{
    static const std::string kText(".otf");
    return kText;
}

const std::string& GMetadataConstants::GetOpenTypePostscriptFileExtension()
{
    static const std::string kText(".otf");
    return kText;
}
