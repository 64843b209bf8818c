#include "GSwiftLoomConstants.h"

// Never destroyed: a getter may still be called while statics are torn down.
#define FM_SWIFTLOOM_COLUMN(getter, value)                  \
    const std::string& GSwiftLoomConstants::getter()        \
    {                                                       \
        static const std::string* const kName = new std::string(value); \
        return *kName;                                      \
    }
#include "GSwiftLoomConstants.def"
#undef FM_SWIFTLOOM_COLUMN
