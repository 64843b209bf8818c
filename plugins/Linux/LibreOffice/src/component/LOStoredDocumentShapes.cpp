#include "LOStoredDocumentShapes.h"

#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/io/XInputStream.hpp>

#include <algorithm>

#include "LOAdapter.h"
#include "LODocumentModel.h"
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
const char* const kPowerPointFilters[] = {"Impress MS PowerPoint 2007 XML", "Impress Office Open XML"};
const char* const kOpenDocumentFilters[] = {"impress8", "draw8", "OpenDocument Presentation Flat XML",
                                            "OpenDocument Drawing Flat XML"};

// Whether the document of a file was loaded with one of the filters.
template <size_t N>
bool LoadedWith(const uno::Reference<frame::XModel>& model, const std::string& filter,
                const char* const (&filters)[N])
{
    if (!model.is() || model->getURL().isEmpty())
        return false;
    return std::find(std::begin(filters), std::end(filters), filter) != std::end(filters);
}
}  // namespace

bool LOStoredDocumentShapes::IsRead(const uno::Reference<frame::XModel>& model, const std::string& filter)
{
    return LoadedWith(model, filter, kOpenDocumentFilters) || LoadedWith(model, filter, kPowerPointFilters);
}

bool LOStoredDocumentShapes::IsPowerPoint(const uno::Reference<frame::XModel>& model, const std::string& filter)
{
    return LoadedWith(model, filter, kPowerPointFilters);
}

LOStoredShapes LOStoredDocumentShapes::Read(const uno::Reference<frame::XModel>& model, const std::string& filter)
{
    LOStoredShapes stored;
    if (!model.is() || model->getURL().isEmpty())
        return stored;
    if (filter.find("Flat XML") != std::string::npos)
    {
        stored.ReadFlatFile(LODocumentModel::GetPath(model));
        return stored;
    }
    try
    {
        const uno::Reference<container::XNameAccess> zip =
            LODocumentPackage::Open(LOAdapter::Get().GetContext(), model->getURL());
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
