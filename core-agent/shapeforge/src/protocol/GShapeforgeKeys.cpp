/*
 * Expands each entry of the .def file into a getter whose string is built on first call.
 */
#include "GShapeforgeKeys.h"

#define FM_SHAPEFORGE_KEY(getter, text)           \
    const std::string& GShapeforgeKeys::getter()  \
    {                                             \
        static const std::string kText(text);     \
        return kText;                             \
    }
#include "GShapeforgeKeys.def"
#undef FM_SHAPEFORGE_KEY
