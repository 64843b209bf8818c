#include "GMetadataConstants.h"

#define FM_METADATA_NAME_(getter, text)              \
    const std::string& GMetadataConstants::getter()  \
    {                                                \
        static const std::string kText(text);        \
        return kText;                                \
    }
#define FM_METADATA_STYLE(getter, text) FM_METADATA_NAME_(getter, text)
#define FM_METADATA_FOUNDRY(getter, text) FM_METADATA_NAME_(getter, text)
#define FM_METADATA_CLASSIFICATION(getter, text) FM_METADATA_NAME_(getter, text)
#include "GMetadataConstants.def"
#undef FM_METADATA_STYLE
#undef FM_METADATA_FOUNDRY
#undef FM_METADATA_CLASSIFICATION

#define FM_METADATA_IGNORE_(getter, text)
#define FM_METADATA_APPEND_(getter, text) names.push_back(getter());

std::vector<std::string> GMetadataConstants::GetStyles()
{
    std::vector<std::string> names;
#define FM_METADATA_STYLE FM_METADATA_APPEND_
#define FM_METADATA_FOUNDRY FM_METADATA_IGNORE_
#define FM_METADATA_CLASSIFICATION FM_METADATA_IGNORE_
#include "GMetadataConstants.def"
#undef FM_METADATA_STYLE
#undef FM_METADATA_FOUNDRY
#undef FM_METADATA_CLASSIFICATION
    return names;
}

std::vector<std::string> GMetadataConstants::GetFoundries()
{
    std::vector<std::string> names;
#define FM_METADATA_STYLE FM_METADATA_IGNORE_
#define FM_METADATA_FOUNDRY FM_METADATA_APPEND_
#define FM_METADATA_CLASSIFICATION FM_METADATA_IGNORE_
#include "GMetadataConstants.def"
#undef FM_METADATA_STYLE
#undef FM_METADATA_FOUNDRY
#undef FM_METADATA_CLASSIFICATION
    return names;
}

std::vector<std::string> GMetadataConstants::GetClassifications()
{
    std::vector<std::string> names;
#define FM_METADATA_STYLE FM_METADATA_IGNORE_
#define FM_METADATA_FOUNDRY FM_METADATA_IGNORE_
#define FM_METADATA_CLASSIFICATION FM_METADATA_APPEND_
#include "GMetadataConstants.def"
#undef FM_METADATA_STYLE
#undef FM_METADATA_FOUNDRY
#undef FM_METADATA_CLASSIFICATION
    return names;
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
