#include "GXMLText.h"

#include "GXMLTextWriting.h"

bool GXMLText::IsXMLText(const std::string& text)
{
    return GXMLTextWriting::IsXMLText(text);
}
