#include "LODocumentModel.h"

#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/XPropertyContainer.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/document/XStorageBasedDocument.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XMasterPagesSupplier.hpp>
#include <com/sun/star/embed/ElementModes.hpp>
#include <com/sun/star/embed/XStorage.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/packages/zip/ZipFileAccess.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/io/XStream.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/presentation/XHandoutMasterSupplier.hpp>
#include <com/sun/star/presentation/XPresentationPage.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <osl/file.hxx>
#include <rtl/uri.hxx>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstring>
#include <map>
#include <optional>

#include "LOAdapter.h"
#include "LODocumentFontCollector.h"
#include "LODocumentPackage.h"
#include "LOGraphicLink.h"
#include "LOPackageLinks.h"
#include "LOPictureSize.h"
#include "LOUndoLock.h"
#include "LOUnoStrings.h"
#include "LOWriterFrameMatch.h"
#include "LOXmlStream.h"
#include "PluginTraceLog.h"

using namespace css;

namespace
{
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

// A linked graphic: its file's URL, and the object showing it, where the
// graphic is told apart from the document's others (null where not).
struct SLinkedGraphic
{
    rtl::OUString url;
    uno::Reference<beans::XPropertySet> object;
};

// Groups nest, never without end; the shapes walked in all are a deck's of
// thousands of slides of tens of shapes each, or a workbook's.
constexpr int kMaxGroupDepth = 16;
constexpr size_t kMaxShapes = 1000000;

// The object's link, from the origin of the graphic its import made: only
// where that graphic is made without reading the file again.
void AddLinkOfItsGraphic(const uno::Reference<beans::XPropertySet>& object, std::vector<SLinkedGraphic>& links)
{
    const uno::Reference<beans::XPropertySet> graphic(object.is() ? object->getPropertyValue("Graphic") : uno::Any(),
                                                      uno::UNO_QUERY);
    rtl::OUString origin;
    if (graphic.is())
        graphic->getPropertyValue("OriginURL") >>= origin;
    if (!origin.isEmpty())
        links.push_back({origin, object});
}

// The graphics of a drawing's shapes, groups within, each as its own shape
// links it: a shape's graphic is the one its import made, whose origin is
// the file it links, read from that graphic without soffice reading the
// file (drawings read their linked files at the import).
void AddShapeGraphics(const uno::Reference<container::XIndexAccess>& shapes, int depth, size_t& left,
                      std::vector<SLinkedGraphic>& links)
{
    for (sal_Int32 i = 0; shapes.is() && i < shapes->getCount() && left > 0 && links.size() < LOPackageLinks::kMaxLinks;
         ++i, --left)
    {
        const uno::Reference<lang::XServiceInfo> shape(shapes->getByIndex(i), uno::UNO_QUERY);
        if (!shape.is())
            continue;
        if (shape->supportsService("com.sun.star.drawing.GroupShape"))
        {
            if (depth < kMaxGroupDepth)
                AddShapeGraphics(uno::Reference<container::XIndexAccess>(shape, uno::UNO_QUERY), depth + 1, left,
                                 links);
            continue;
        }
        if (!shape->supportsService("com.sun.star.drawing.GraphicObjectShape"))
            continue;
        AddLinkOfItsGraphic(uno::Reference<beans::XPropertySet>(shape, uno::UNO_QUERY), links);
    }
}

// A drawing's pages of every kind: its pages (slides, sheets) with their
// notes pages, its masters with theirs, and the handout's.
std::vector<uno::Reference<container::XIndexAccess>> DrawingPages(const uno::Reference<frame::XModel>& model)
{
    std::vector<uno::Reference<container::XIndexAccess>> pages;
    const auto addWithNotes = [&pages](const uno::Any& page)
    {
        pages.emplace_back(page, uno::UNO_QUERY);
        const uno::Reference<presentation::XPresentationPage> presentation(page, uno::UNO_QUERY);
        if (presentation.is())
            pages.emplace_back(presentation->getNotesPage(), uno::UNO_QUERY);
    };
    const uno::Reference<drawing::XDrawPagesSupplier> draw(model, uno::UNO_QUERY);
    const uno::Reference<container::XIndexAccess> all(draw.is() ? draw->getDrawPages() : nullptr, uno::UNO_QUERY);
    for (sal_Int32 i = 0; all.is() && i < all->getCount(); ++i)
        addWithNotes(all->getByIndex(i));
    const uno::Reference<drawing::XMasterPagesSupplier> master(model, uno::UNO_QUERY);
    const uno::Reference<container::XIndexAccess> masters(master.is() ? master->getMasterPages() : nullptr,
                                                          uno::UNO_QUERY);
    for (sal_Int32 i = 0; masters.is() && i < masters->getCount(); ++i)
        addWithNotes(masters->getByIndex(i));
    const uno::Reference<presentation::XHandoutMasterSupplier> handout(model, uno::UNO_QUERY);
    if (handout.is())
        pages.emplace_back(handout->getHandoutMasterPage(), uno::UNO_QUERY);
    return pages;
}

void AddDrawingGraphics(const uno::Reference<frame::XModel>& model, std::vector<SLinkedGraphic>& links)
{
    size_t left = kMaxShapes;
    for (const auto& page : DrawingPages(model))
        AddShapeGraphics(page, 0, left, links);
}

// Writer's graphic objects, in the order Writer made them: its list gives
// the last made first.
std::vector<uno::Reference<beans::XPropertySet>> WriterGraphicObjects(const uno::Reference<frame::XModel>& model,
                                                                      std::vector<std::string>& names)
{
    std::vector<uno::Reference<beans::XPropertySet>> objects;
    const uno::Reference<text::XTextGraphicObjectsSupplier> writer(model, uno::UNO_QUERY);
    const uno::Reference<container::XNameAccess> graphics = writer.is() ? writer->getGraphicObjects() : nullptr;
    const uno::Sequence<rtl::OUString> all =
        graphics.is() ? graphics->getElementNames() : uno::Sequence<rtl::OUString>();
    for (sal_Int32 i = all.getLength() - 1; i >= 0; --i)
    {
        objects.emplace_back(graphics->getByName(all[i]), uno::UNO_QUERY);
        names.push_back(ToUtf8(all[i]));
    }
    return objects;
}

// The links an OpenDocument's own XML gives, in the order Writer reads its
// streams (styles.xml, then content.xml), and its frames; false when the
// document is neither an OpenDocument package nor a flat one.
bool ReadOwnLinks(const uno::Reference<frame::XModel>& model, LOPackageLinks& read, bool& package)
{
    package = false;
    const uno::Reference<document::XStorageBasedDocument> based(model, uno::UNO_QUERY);
    const uno::Reference<embed::XStorage> storage = based.is() ? based->getDocumentStorage() : nullptr;
    for (const char* part : {"styles.xml", "content.xml"})
    {
        const rtl::OUString name = rtl::OUString::createFromAscii(part);
        if (!storage.is() || !storage->hasByName(name) || !storage->isStreamElement(name))
            continue;
        const uno::Reference<io::XStream> stream = storage->openStreamElement(name, embed::ElementModes::READ);
        const uno::Reference<io::XInputStream> input = stream.is() ? stream->getInputStream() : nullptr;
        if (!input.is())
            continue;
        package = true;
        read.Read(LODocumentPackage::ReadFrom(input), true);
        input->closeInput();
    }
    const std::string filter = LODocumentModel::GetFilterName(model);
    const bool flat = !package && filter.rfind("OpenDocument", 0) == 0 && filter.find("Flat XML") != std::string::npos;
    if (flat)
        read.ReadFlatFile(LODocumentModel::GetPath(model));
    return package || flat;
}

// Writer's linked graphics: an OpenDocument's from its own XML, each frame
// told by its place (LOWriterFrameMatch.h), since asking a frame for its
// graphic makes Writer read the linked file there and then; the other
// formats' import filters load every linked graphic at the opening (a
// DOCX's import opens it), so there the graphic's origin costs no further
// load. Then the shapes of its drawing (pictures in groups).
void AddWriterGraphics(const uno::Reference<frame::XModel>& model, std::vector<SLinkedGraphic>& links)
{
    std::vector<std::string> names;
    const std::vector<uno::Reference<beans::XPropertySet>> objects = WriterGraphicObjects(model, names);
    LOPackageLinks read;
    bool package = false;
    if (ReadOwnLinks(model, read, package))
    {
        const std::vector<LOPackageFrame>& frames = read.Frames();
        // Past the cap on frames, places tell nothing.
        const std::vector<int> matched =
            LOWriterFrameMatch::Match(frames, read.FramesCut() ? std::vector<std::string>() : names);
        // A package's references are relative to the package as a folder.
        const rtl::OUString base = model->getURL() + (package ? rtl::OUString("/") : rtl::OUString());
        for (const LOPackageLink& link : read.Links())
        {
            const auto frame = static_cast<size_t>(link.frame);
            // A group's picture is a shape of the drawing, read below; an
            // image soffice dropped for another of its frame's is no link
            // of the document.
            if ((link.frame >= 0 && frames[frame].inGroup) || !link.shown)
                continue;
            const int object = link.frame >= 0 ? matched[frame] : -1;
            try
            {
                links.push_back({rtl::Uri::convertRelToAbs(base, FromUtf8(link.href)),
                                 object >= 0 ? objects[static_cast<size_t>(object)] : nullptr});
            }
            catch (const rtl::MalformedUriException&)
            {
                // A reference that does not resolve names no file.
            }
        }
    }
    else
    {
        for (const auto& object : objects)
            AddLinkOfItsGraphic(object, links);
    }
    const uno::Reference<drawing::XDrawPageSupplier> drawing(model, uno::UNO_QUERY);
    size_t left = kMaxShapes;
    if (drawing.is())
        AddShapeGraphics(uno::Reference<container::XIndexAccess>(drawing->getDrawPage(), uno::UNO_QUERY), 0, left,
                         links);
}

// The document's linked graphics, each with its object where it is told apart.
std::vector<SLinkedGraphic> LinkedGraphics(const uno::Reference<frame::XModel>& model)
{
    std::vector<SLinkedGraphic> links;
    if (uno::Reference<text::XTextDocument>(model, uno::UNO_QUERY).is())
        AddWriterGraphics(model, links);
    else
        AddDrawingGraphics(model, links);
    return links;
}

// Writer is given a relinked picture whole (LOGraphicLink.h), read here at
// once: a file of at most this size costs the opening milliseconds; a larger
// one keeps its frame's link as it stands, so that soffice reads it only when
// it draws it, as it would the found file's.
constexpr off_t kMaxWriterRelinkBytes = off_t{8} << 20;
// Likewise the picture it decodes there and then, at 4 bytes a pixel
// whatever its file's size: an 8 MiB photograph (a JPEG's 2 to 3 bits a
// pixel) holds up to about 30 million pixels, so every ordinary picture the
// byte bound lets through is still read at once, into at most 128 MiB; one
// of more pixels (a plain PNG of 20000 x 20000 is 380 KB and 1.6 GB decoded)
// keeps its link as it stands, as does a picture whose header is broken.
constexpr std::uint64_t kMaxWriterRelinkPixels = std::uint64_t{32} << 20;

// Why Writer is not to read the file at once, or null.
const char* WhyNotReadAtOnce(const std::string& file)
{
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || st.st_size > kMaxWriterRelinkBytes)
        return "Writer would read";
    const LOPictureSize size = LOPictureSize::Read(file);
    if (size.kind == LOPictureSize::EKind::kUnreadable ||
        (size.kind == LOPictureSize::EKind::kPixels &&
         std::uint64_t{size.width} * size.height > kMaxWriterRelinkPixels))
        return "Writer would decode";
    return nullptr;
}

// A regular file's bytes, read without waiting, or none when it is larger than limit or unreadable.
std::optional<uno::Sequence<sal_Int8>> ReadAtMost(const std::string& file, off_t limit)
{
    std::vector<sal_Int8> bytes;
    bool whole = false;
    LOXmlReadRegularFile(file,
                         [&](const LOXmlSource& source)
                         {
                             char buffer[64 * 1024];
                             int n = 0;
                             while (static_cast<off_t>(bytes.size()) <= limit &&
                                    (n = source(buffer, static_cast<int>(sizeof buffer))) > 0)
                                 bytes.insert(bytes.end(), buffer, buffer + n);
                             whole = n == 0 && static_cast<off_t>(bytes.size()) <= limit;
                         });
    if (!whole)
        return std::nullopt;
    return uno::Sequence<sal_Int8>(bytes.data(), static_cast<sal_Int32>(bytes.size()));
}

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
// drawing's shape links its graphic's origin), or, in Writer, read whole at
// once if it is small, and not at all if it is not; the document's modified
// state is kept and no undo step made: the user changed nothing.
void Relink(const uno::Reference<frame::XModel>& model, const uno::Reference<beans::XPropertySet>& object,
            const std::string& file)
{
    rtl::OUString url;
    if (!object.is() || osl::FileBase::getFileURLFromSystemPath(FromUtf8(file), url) != osl::FileBase::E_None)
        return;
    const uno::Reference<lang::XServiceInfo> service(object, uno::UNO_QUERY);
    const bool writer = service.is() && service->supportsService("com.sun.star.text.TextGraphicObject");
    if (const char* why = writer ? WhyNotReadAtOnce(file) : nullptr)
    {
        OutputIndentedAndFormattedString(0, ">>> Left the link as it stands: %s \"%s\" at once", why, file.c_str());
        return;
    }
    uno::Reference<graphic::XGraphic> graphic;
    if (writer)
    {
        const std::optional<uno::Sequence<sal_Int8>> bytes = ReadAtMost(file, kMaxWriterRelinkBytes);
        if (!bytes)
        {
            OutputIndentedAndFormattedString(0, ">>> Left the link as it stands: \"%s\" is not read whole",
                                             file.c_str());
            return;
        }
        graphic = LOGraphicLink::MakeRead(url, *bytes, LOAdapter::Get().GetContext());
    }
    // A file holding no picture soffice reads is linked as the import links it, shown as soffice shows it.
    if (!graphic.is())
        graphic = LOGraphicLink::Make(url);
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
        return model.is() ? LODocumentPackage::PathOfURL(model->getURL()) : std::string();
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
        for (const SLinkedGraphic& link : LinkedGraphics(model))
        {
            std::string path = LODocumentPackage::PathOfURL(link.url);
            if (path.empty())
                continue;
            // Links are told apart by their graphics' objects: names repeat, and two objects may link one file.
            const uno::Reference<uno::XInterface> object(link.object, uno::UNO_QUERY);
            if (const auto found = object.is() ? relinked.find(object) : relinked.end(); found != relinked.end())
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
                if (object.is())
                {
                    Relink(model, link.object, beside);
                    relinked.emplace(object, beside);
                }
                else
                {
                    OutputIndentedAndFormattedString(
                        0, ">>> Left the link as it stands: its graphic is not told apart from the document's others");
                }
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
