#include "LOStoredDocumentShapes.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/io/XInputStream.hpp>

#include <algorithm>

#include "LOAdapter.h"
#include "LODocumentPackage.h"
#include "PluginTraceLog.h"

using namespace css;

namespace
{
using LODocumentPackage::ReadPart;

// A PowerPoint file's slides in the presentation's order; a part is named
// relative to the folder of the part that names it.
void ReadSlides(const uno::Reference<container::XNameAccess>& zip, LOStoredShapes& stored)
{
    std::vector<std::string> order;
    std::map<std::string, std::string> targets;
    if (!ReadPart(zip, "ppt/presentation.xml",
                  [&](const LOStoredShapes::Source& source) { order = LOStoredShapes::ReadSlideOrder(source); }) ||
        !ReadPart(zip, "ppt/_rels/presentation.xml.rels",
                  [&](const LOStoredShapes::Source& source) { targets = LOStoredShapes::ReadRelationships(source); }))
        return;
    for (const std::string& id : order)
    {
        const auto target = targets.find(id);
        const std::string name = target == targets.end()             ? std::string()
                                 : target->second.rfind('/', 0) == 0 ? target->second.substr(1)
                                                                     : "ppt/" + target->second;
        // A slide that cannot be read leaves its place empty, so that the
        // slides after it keep theirs.
        if (name.empty() ||
            !ReadPart(zip, name, [&](const LOStoredShapes::Source& source) { stored.ReadSlide(source); }))
            stored.ReadSlide([](char*, int) { return 0; });
    }
}
}  // namespace

namespace
{
// A deck's, a slide show's, a template's and a macro deck's, in both flavours.
const char* const kPowerPointFilters[] = {"Impress MS PowerPoint 2007 XML",
                                          "Impress MS PowerPoint 2007 XML AutoPlay",
                                          "Impress MS PowerPoint 2007 XML Template",
                                          "Impress MS PowerPoint 2007 XML VBA",
                                          "Impress Office Open XML",
                                          "Impress Office Open XML AutoPlay",
                                          "Impress Office Open XML Template"};
}  // namespace

bool LOStoredDocumentShapes::IsPowerPoint(const std::string& filter)
{
    // A template's document, opened untitled, was imported as its file's is.
    return std::find(std::begin(kPowerPointFilters), std::end(kPowerPointFilters), filter) !=
           std::end(kPowerPointFilters);
}

namespace
{
// The file the document was imported from: its own, or the template an
// untitled document was made from, whose shapes the import read.
rtl::OUString ImportedFrom(const uno::Reference<frame::XModel>& model)
{
    if (!model->getURL().isEmpty())
        return model->getURL();
    rtl::OUString url;
    bool asTemplate = false;
    for (const beans::PropertyValue& argument : model->getArgs())
        if (argument.Name == "URL")
            (void)(argument.Value >>= url);
        else if (argument.Name == "AsTemplate")
            (void)(argument.Value >>= asTemplate);
    return asTemplate ? url : rtl::OUString();
}
}  // namespace

LOStoredShapes LOStoredDocumentShapes::Read(const uno::Reference<frame::XModel>& model, const std::string& filter)
{
    LOStoredShapes stored;
    if (!model.is())
        return stored;
    try
    {
        const rtl::OUString url = ImportedFrom(model);
        if (url.isEmpty())
            return stored;
        if (filter.find("Flat XML") != std::string::npos)
        {
            stored.ReadFlatFile(LODocumentPackage::PathOfURL(url));
            return stored;
        }
        const uno::Reference<container::XNameAccess> zip = LODocumentPackage::Open(LOAdapter::Get().GetContext(), url);
        if (!zip.is())
            return stored;
        if (!LODocumentPackage::ReadOpenDocumentParts(
                zip, [&](const LOStoredShapes::Source& source) { stored.ReadOpenDocument(source); }))
            ReadSlides(zip, stored);
    }
    catch (const uno::Exception& e)
    {
        OutputIndentedAndFormattedString(0, "The document's own sizes are not read: %s", e.Message.toUtf8().getStr());
    }
    return stored;
}
