#include "LODocumentModel.h"

#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/XPropertyContainer.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/document/XStorageBasedDocument.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/embed/ElementModes.hpp>
#include <com/sun/star/embed/XStorage.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/io/XStream.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <osl/file.hxx>
#include <rtl/uri.hxx>

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <optional>

#include "LODocumentFontCollector.h"
#include "LOGraphicLink.h"
#include "LOPackageLinks.h"
#include "LOUndoLock.h"
#include "PluginTraceLog.h"

using namespace css;

namespace
{
std::string ToUtf8(const rtl::OUString& text)
{
    return text.toUtf8().getStr();
}

rtl::OUString FromUtf8(const std::string& text)
{
    return rtl::OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}

std::string PathOfURL(const rtl::OUString& url)
{
    if (!url.startsWithIgnoreAsciiCase("file:"))
        return std::string();
    rtl::OUString path;
    return osl::FileBase::getSystemPathFromFileURL(url, path) == osl::FileBase::E_None ? ToUtf8(path) : std::string();
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

uno::Reference<beans::XPropertyContainer> UserProperties(const uno::Reference<frame::XModel>& model)
{
    uno::Reference<document::XDocumentPropertiesSupplier> supplier(model, uno::UNO_QUERY);
    if (!supplier.is())
        return nullptr;
    uno::Reference<document::XDocumentProperties> properties = supplier->getDocumentProperties();
    return properties.is() ? properties->getUserDefinedProperties() : nullptr;
}

// The graphic objects of the document: Writer's graphic objects and the
// graphic shapes of every draw page.
std::vector<uno::Reference<beans::XPropertySet>> GraphicObjects(const uno::Reference<frame::XModel>& model)
{
    std::vector<uno::Reference<beans::XPropertySet>> objects;
    uno::Reference<text::XTextGraphicObjectsSupplier> writer(model, uno::UNO_QUERY);
    if (writer.is())
    {
        const uno::Reference<container::XNameAccess> graphics = writer->getGraphicObjects();
        for (const rtl::OUString& name : graphics.is() ? graphics->getElementNames() : uno::Sequence<rtl::OUString>())
            objects.emplace_back(graphics->getByName(name), uno::UNO_QUERY);
    }
    std::vector<uno::Reference<container::XIndexAccess>> pages;
    uno::Reference<drawing::XDrawPagesSupplier> draw(model, uno::UNO_QUERY);
    if (draw.is())
    {
        uno::Reference<container::XIndexAccess> all(draw->getDrawPages(), uno::UNO_QUERY);
        for (sal_Int32 i = 0; all.is() && i < all->getCount(); ++i)
            pages.emplace_back(all->getByIndex(i), uno::UNO_QUERY);
    }
    for (const auto& page : pages)
        for (sal_Int32 i = 0; page.is() && i < page->getCount(); ++i)
        {
            uno::Reference<lang::XServiceInfo> shape(page->getByIndex(i), uno::UNO_QUERY);
            if (shape.is() && shape->supportsService("com.sun.star.drawing.GraphicObjectShape"))
                objects.emplace_back(shape, uno::UNO_QUERY);
        }
    return objects;
}

// The document's graphic objects by their names (a Writer frame's, a shape's).
std::map<rtl::OUString, uno::Reference<beans::XPropertySet>> GraphicObjectsByName(
    const uno::Reference<frame::XModel>& model)
{
    std::map<rtl::OUString, uno::Reference<beans::XPropertySet>> named;
    for (const auto& object : GraphicObjects(model))
    {
        const uno::Reference<container::XNamed> name(object, uno::UNO_QUERY);
        if (object.is() && name.is() && !name->getName().isEmpty())
            named.emplace(name->getName(), object);
    }
    return named;
}

// A linked graphic: its file's URL, and the object showing it, or the name
// to find that object by.
struct SLinkedGraphic
{
    rtl::OUString url;
    rtl::OUString name;
    uno::Reference<beans::XPropertySet> object;
};

// The links an OpenDocument's own XML gives, made absolute; false when the
// document is neither an OpenDocument package nor a flat one.
bool ReadOwnLinks(const uno::Reference<frame::XModel>& model, std::vector<SLinkedGraphic>& links)
{
    LOPackageLinks read;
    bool package = false;
    const uno::Reference<document::XStorageBasedDocument> based(model, uno::UNO_QUERY);
    const uno::Reference<embed::XStorage> storage = based.is() ? based->getDocumentStorage() : nullptr;
    for (const char* part : {"content.xml", "styles.xml"})
    {
        const rtl::OUString name = rtl::OUString::createFromAscii(part);
        if (!storage.is() || !storage->hasByName(name) || !storage->isStreamElement(name))
            continue;
        const uno::Reference<io::XStream> stream = storage->openStreamElement(name, embed::ElementModes::READ);
        const uno::Reference<io::XInputStream> input = stream.is() ? stream->getInputStream() : nullptr;
        if (!input.is())
            continue;
        package = true;
        read.Read(
            [&input](char* buffer, int size)
            {
                uno::Sequence<sal_Int8> bytes;
                const sal_Int32 n = input->readBytes(bytes, size);
                if (n > 0)
                    std::memcpy(buffer, bytes.getConstArray(), static_cast<size_t>(n));
                return static_cast<int>(n);
            },
            true);
        input->closeInput();
    }
    const std::string filter = LODocumentModel::GetFilterName(model);
    const bool flat = !package && filter.rfind("OpenDocument", 0) == 0 && filter.find("Flat XML") != std::string::npos;
    if (flat)
        read.ReadFlatFile(LODocumentModel::GetPath(model));
    if (!package && !flat)
        return false;
    // A package's references are relative to the package as a folder.
    const rtl::OUString base = model->getURL() + (package ? rtl::OUString("/") : rtl::OUString());
    for (const LOPackageLink& link : read.Links())
    {
        try
        {
            links.push_back({rtl::Uri::convertRelToAbs(base, FromUtf8(link.href)), FromUtf8(link.frameName), nullptr});
        }
        catch (const rtl::MalformedUriException&)
        {
            // A reference that does not resolve names no file.
        }
    }
    return true;
}

// The document's linked graphics, without soffice loading one: an
// OpenDocument's from its own XML. The other formats' import filters load
// every linked graphic at the opening (a DOCX's import opens it), so there
// the graphic's origin costs no further load.
std::vector<SLinkedGraphic> LinkedGraphics(const uno::Reference<frame::XModel>& model)
{
    std::vector<SLinkedGraphic> links;
    if (ReadOwnLinks(model, links))
        return links;
    for (const auto& object : GraphicObjects(model))
    {
        if (!object.is())
            continue;
        uno::Reference<beans::XPropertySet> graphic(object->getPropertyValue("Graphic"), uno::UNO_QUERY);
        rtl::OUString origin;
        if (graphic.is())
            graphic->getPropertyValue("OriginURL") >>= origin;
        if (!origin.isEmpty())
            links.push_back({origin, rtl::OUString(), object});
    }
    return links;
}

// Writer reads the linked file there and then when a frame of its text
// (not one in a header) is given another graphic: a file of at most this
// size costs the opening milliseconds; a larger one keeps its frame's link as
// it stands, so that soffice reads it only when it draws it, as it would the
// found file's.
constexpr off_t kMaxWriterRelinkBytes = off_t{8} << 20;

// Writer's graphic frame given a graphic that links the file: Writer swaps
// only the graphic (and its link) of the frame, keeping every setting of the
// frame and its style; it drops a mirroring while doing so, put back here.
void SetWriterGraphic(const uno::Reference<beans::XPropertySet>& frame,
                      const uno::Reference<graphic::XGraphic>& graphic)
{
    static const char* const kMirrors[] = {"HoriMirroredOnEvenPages", "HoriMirroredOnOddPages", "VertMirrored"};
    std::vector<std::pair<rtl::OUString, uno::Any>> mirrors;
    const uno::Reference<beans::XPropertySetInfo> info = frame->getPropertySetInfo();
    for (const char* mirror : kMirrors)
    {
        const rtl::OUString name = rtl::OUString::createFromAscii(mirror);
        if (info.is() && info->hasPropertyByName(name))
            mirrors.emplace_back(name, frame->getPropertyValue(name));
    }
    frame->setPropertyValue("Graphic", uno::Any(graphic));
    for (const auto& [name, value] : mirrors)
        if (frame->getPropertyValue(name) != value)
            frame->setPropertyValue(name, value);
}

// Has the graphic object link the file, read when soffice draws it (a
// drawing's shape links its graphic's origin), or, in Writer, at once if it
// is small, and not at all if it is not; the document's modified state is
// kept and no undo step made: the user changed nothing.
void Relink(const uno::Reference<frame::XModel>& model, const uno::Reference<beans::XPropertySet>& object,
            const std::string& file)
{
    rtl::OUString url;
    if (!object.is() || osl::FileBase::getFileURLFromSystemPath(FromUtf8(file), url) != osl::FileBase::E_None)
        return;
    const uno::Reference<lang::XServiceInfo> service(object, uno::UNO_QUERY);
    const bool writer = service.is() && service->supportsService("com.sun.star.text.TextGraphicObject");
    struct stat st;
    if (writer && (stat(file.c_str(), &st) != 0 || st.st_size > kMaxWriterRelinkBytes))
    {
        OutputIndentedAndFormattedString(0, ">>> Left the link as it stands: Writer would read \"%s\" at once",
                                         file.c_str());
        return;
    }
    const uno::Reference<graphic::XGraphic> graphic = LOGraphicLink::Make(url);
    if (!graphic.is())
        return;
    const bool modified = LODocumentModel::IsModified(model);
    try
    {
        const SLOUndoLock undoLock(model);
        if (writer)
            SetWriterGraphic(object, graphic);
        else
            object->setPropertyValue("Graphic", uno::Any(graphic));
        OutputIndentedAndFormattedString(0, ">>> Relinked to \"%s\"", file.c_str());
    }
    catch (const uno::Exception& e)
    {
        OutputIndentedAndFormattedString(0, "*** Failed to relink \"%s\": %s", file.c_str(), ToUtf8(e.Message).c_str());
    }
    catch (const std::exception& e)
    {
        OutputIndentedAndFormattedString(0, "*** Failed to relink \"%s\": %s", file.c_str(), e.what());
    }
    LODocumentModel::SetModified(model, modified);
}
}  // namespace

std::string LODocumentModel::GetPath(const uno::Reference<frame::XModel>& model)
{
    try
    {
        return model.is() ? PathOfURL(model->getURL()) : std::string();
    }
    catch (const uno::Exception&)
    {
        return std::string();
    }
}

std::string LODocumentModel::GetName(const uno::Reference<frame::XModel>& model)
{
    const std::string path = GetPath(model);
    if (!path.empty())
        return path.substr(path.rfind('/') + 1);
    try
    {
        uno::Reference<frame::XTitle> title(model, uno::UNO_QUERY);
        return title.is() ? ToUtf8(title->getTitle()) : std::string();
    }
    catch (const uno::Exception&)
    {
        return std::string();
    }
}

std::vector<LODocumentModel::SUsedFont> LODocumentModel::GetUsedFonts(const uno::Reference<frame::XModel>& model)
{
    return LODocumentFontCollector::Collect(model);
}

std::string LODocumentModel::GetFilterName(const uno::Reference<frame::XModel>& model)
{
    try
    {
        for (const beans::PropertyValue& argument :
             model.is() ? model->getArgs() : uno::Sequence<beans::PropertyValue>())
        {
            rtl::OUString filter;
            if (argument.Name == "FilterName" && (argument.Value >>= filter))
                return ToUtf8(filter);
        }
    }
    catch (const uno::Exception&)
    {
    }
    return std::string();
}

std::vector<std::string> LODocumentModel::GetLinkedGraphicPaths(const uno::Reference<frame::XModel>& model,
                                                               SRelinkedFiles& relinked)
{
    std::vector<std::string> paths;
    if (!model.is())
        return paths;
    const std::string document = GetPath(model);
    const std::string folder = document.empty() ? std::string() : document.substr(0, document.rfind('/') + 1);
    try
    {
        std::map<rtl::OUString, uno::Reference<beans::XPropertySet>> objects;
        bool objectsRead = false;
        for (const SLinkedGraphic& link : LinkedGraphics(model))
        {
            std::string path = PathOfURL(link.url);
            if (path.empty())
                continue;
            // Links are told apart by their frames: two frames may link one file.
            const uno::Reference<container::XNamed> named(link.object, uno::UNO_QUERY);
            const std::string key = ToUtf8(named.is() ? named->getName() : link.name) + '\n' + path;
            if (const auto found = relinked.find(key); found != relinked.end())
            {
                paths.push_back(found->second);
                continue;
            }
            if (!FileExists(path) && !folder.empty())
            {
                // A missing link is looked for beside the document, by its name.
                const std::string beside = folder + path.substr(path.rfind('/') + 1);
                OutputIndentedAndFormattedString(0,
                                                 ">>> Linked file \"%s\" is missing or no regular file; trying \"%s\"",
                                                 path.c_str(), beside.c_str());
                if (!FileExists(beside))
                    continue;
                if (!link.object.is() && !link.name.isEmpty() && !objectsRead)
                {
                    objects = GraphicObjectsByName(model);
                    objectsRead = true;
                }
                const auto byName = link.object.is() ? objects.end() : objects.find(link.name);
                const uno::Reference<beans::XPropertySet> object = link.object.is()          ? link.object
                                                                   : byName != objects.end() ? byName->second
                                                                                             : nullptr;
                Relink(model, object, beside);
                relinked.emplace(key, beside);
                path = beside;
            }
            paths.push_back(path);
        }
    }
    catch (const uno::Exception& e)
    {
        OutputIndentedAndFormattedString(0, "*** ERROR:  reading the linked graphics: %s", ToUtf8(e.Message).c_str());
    }
    catch (const std::exception& e)
    {
        OutputIndentedAndFormattedString(0, "*** ERROR:  reading the linked graphics: %s", e.what());
    }
    return paths;
}

std::optional<std::string> LODocumentModel::GetUserProperty(const uno::Reference<frame::XModel>& model,
                                                            const char* name)
{
    try
    {
        uno::Reference<beans::XPropertySet> properties(UserProperties(model), uno::UNO_QUERY);
        if (!properties.is() ||
            !properties->getPropertySetInfo()->hasPropertyByName(rtl::OUString::createFromAscii(name)))
            return std::nullopt;
        rtl::OUString text;
        if (!(properties->getPropertyValue(rtl::OUString::createFromAscii(name)) >>= text))
            return std::nullopt;
        return ToUtf8(text);
    }
    catch (const uno::Exception&)
    {
        return std::nullopt;
    }
}

void LODocumentModel::SetUserProperty(const uno::Reference<frame::XModel>& model, const char* name,
                                      const std::optional<std::string>& text)
{
    try
    {
        uno::Reference<beans::XPropertyContainer> container = UserProperties(model);
        uno::Reference<beans::XPropertySet> properties(container, uno::UNO_QUERY);
        if (!container.is() || !properties.is())
            return;
        const rtl::OUString key = rtl::OUString::createFromAscii(name);
        const bool exists = properties->getPropertySetInfo()->hasPropertyByName(key);
        if (!text)
        {
            if (exists)
                container->removeProperty(key);
        }
        else if (exists)
        {
            properties->setPropertyValue(key, uno::Any(FromUtf8(*text)));
        }
        else
        {
            container->addProperty(key, beans::PropertyAttribute::REMOVABLE, uno::Any(FromUtf8(*text)));
        }
    }
    catch (const uno::Exception& e)
    {
        OutputIndentedAndFormattedString(0, "*** ERROR:  writing the property %s: %s", name, ToUtf8(e.Message).c_str());
    }
}

bool LODocumentModel::IsModified(const uno::Reference<frame::XModel>& model)
{
    try
    {
        uno::Reference<util::XModifiable> modifiable(model, uno::UNO_QUERY);
        return modifiable.is() && modifiable->isModified();
    }
    catch (const uno::Exception&)
    {
        return false;
    }
}

void LODocumentModel::SetModified(const uno::Reference<frame::XModel>& model, bool modified)
{
    try
    {
        uno::Reference<util::XModifiable> modifiable(model, uno::UNO_QUERY);
        if (modifiable.is())
            modifiable->setModified(modified);
    }
    catch (const uno::Exception&)
    {
    }
}

uno::Reference<frame::XModel> LODocumentModel::GetFrontDocument(const uno::Reference<uno::XComponentContext>& context)
{
    try
    {
        uno::Reference<frame::XDesktop> desktop(frame::Desktop::create(context), uno::UNO_QUERY);
        return uno::Reference<frame::XModel>(desktop->getCurrentComponent(), uno::UNO_QUERY);
    }
    catch (const uno::Exception&)
    {
        return nullptr;
    }
}
