#include "ShellDescriptions.h"

#include "ArrayUtils.h"
#include "StringUtils.h"

std::string prettyRectString(double x, double y, double width, double height)
{
    return StringUtils::stringWithFormat(
        "Rect:  { \n\torigin = {\n\t\tx = %f,\n\t\ty = %f\n\t},\n\t size = {\n\t\t"
        "width = %f,\n\t\theight = %f\n\t}\n}\n",
        {x, y, width, height});
}

std::string prettyRectStringCompact(double x, double y, double width, double height)
{
    return StringUtils::stringWithFormat("Rect: { origin = { x = %f, y = %f }, size = { width = %f, height = %f } }\n",
                                         {x, y, width, height});
}

int caseInsensitiveCompare(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        const int lx = (x >= 'A' && x <= 'Z') ? x + 32 : x;
        const int ly = (y >= 'A' && y <= 'Z') ? y + 32 : y;
        if (lx != ly)
            return lx < ly ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
