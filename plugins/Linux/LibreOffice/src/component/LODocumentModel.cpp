#include "LODocumentModel.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertyContainer.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/i18n/BreakIterator.hpp>
#include <com/sun/star/i18n/ScriptType.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <osl/file.hxx>

#include <sys/stat.h>

#include <array>
#include <optional>

#include "LOAdapter.h"
#include "LOFontNaming.h"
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

// The family a portion names: the first of a "A;B" list of alternatives.
std::string FirstFamily(const rtl::OUString& names)
{
    const sal_Int32 semicolon = names.indexOf(';');
    return ToUtf8((semicolon >= 0 ? names.copy(0, semicolon) : names).trim());
}

// The scripts soffice sets a portion's text in apart from Western: each has
// a font of its own (a CJK face, an Arabic one), asked for as the Western is.
enum EScriptFont
{
    kScriptFont_Western,
    kScriptFont_Asian,
    kScriptFont_Complex,
    kScriptFontCount
};

class FontCollector
{
public:
    std::vector<LODocumentModel::SUsedFont> fonts;

    void AddPortion(const uno::Reference<beans::XPropertySet>& portion)
    {
        if (!portion.is())
            return;
        // The Western four and the other scripts' families at once where the
        // portion can: Writer reads a portion's attributes once per call, and
        // a document's open reads every portion. A value missing from the
        // answer is asked alone, as before, so that a property the portion
        // lacks still throws. A script's other three are asked only for text
        // in that script.
        static const rtl::OUString kNames[kScriptFontCount][4] = {
            {"CharFontName", "CharFontStyleName", "CharWeight", "CharPosture"},
            {"CharFontNameAsian", "CharFontStyleNameAsian", "CharWeightAsian", "CharPostureAsian"},
            {"CharFontNameComplex", "CharFontStyleNameComplex", "CharWeightComplex", "CharPostureComplex"}};
        static const rtl::OUString kFirstList[] = {kNames[0][0], kNames[0][1], kNames[0][2],
                                                   kNames[0][3], kNames[1][0], kNames[2][0]};
        static const uno::Sequence<rtl::OUString> kFirst(kFirstList, 6);
        uno::Sequence<uno::Any> values;
        try
        {
            if (const uno::Reference<beans::XMultiPropertySet> multiple(portion, uno::UNO_QUERY); multiple.is())
                values = multiple->getPropertyValues(kFirst);
        }
        catch (const uno::Exception&)
        {
        }
        // The kth of a script's four, from kFirst's answer where it holds it.
        auto value = [&](int script, int k)
        {
            const sal_Int32 at = script == kScriptFont_Western ? k : k == 0 ? 3 + script : -1;
            return at >= 0 && at < values.getLength() && values[at].hasValue()
                       ? values[at]
                       : portion->getPropertyValue(kNames[script][k]);
        };
        // Scripts the portion's text holds, read once it is needed.
        std::optional<std::array<bool, kScriptFontCount>> scripts;
        for (int script = kScriptFont_Western; script < kScriptFontCount; ++script)
        {
            try
            {
                rtl::OUString name, styleName;
                float weight = 100.0f;
                awt::FontSlant posture = awt::FontSlant_NONE;
                value(script, 0) >>= name;
                LODocumentModel::SUsedFont font{FirstFamily(name), std::string()};
                if (font.family.empty())
                    continue;
                // Every portion names a font for each script; only those its
                // text is set in are used.
                if (script != kScriptFont_Western)
                {
                    if (!scripts)
                        scripts = ScriptsOf(portion);
                    if (!(*scripts)[script])
                        continue;
                }
                value(script, 1) >>= styleName;
                value(script, 2) >>= weight;
                value(script, 3) >>= posture;
                font.style = ToUtf8(styleName.trim());
                if (font.style.empty())
                    font.style = StyleFromWeightAndPosture(weight, static_cast<int32_t>(posture));
                if (std::find(fonts.begin(), fonts.end(), font) == fonts.end())
                    fonts.push_back(font);
            }
            catch (const uno::Exception&)
            {
                // A portion without its Western font names none.
                if (script == kScriptFont_Western)
                    return;
            }
        }
    }

    // Paragraphs, with their portions, and the tables among them.
    void AddText(const uno::Reference<uno::XInterface>& text, int depth = 0)
    {
        // Nesting is bounded: a document nests tables in frames in tables, never without end.
        if (depth > 16)
            return;
        uno::Reference<container::XEnumerationAccess> paragraphs(text, uno::UNO_QUERY);
        if (!paragraphs.is())
            return;
        uno::Reference<container::XEnumeration> each = paragraphs->createEnumeration();
        while (each.is() && each->hasMoreElements())
        {
            uno::Reference<uno::XInterface> paragraph(each->nextElement(), uno::UNO_QUERY);
            uno::Reference<text::XTextTable> table(paragraph, uno::UNO_QUERY);
            if (table.is())
            {
                AddTable(table, depth);
                continue;
            }
            uno::Reference<container::XEnumerationAccess> portions(paragraph, uno::UNO_QUERY);
            if (!portions.is())
                continue;
            uno::Reference<container::XEnumeration> portion = portions->createEnumeration();
            while (portion.is() && portion->hasMoreElements())
                AddPortion(uno::Reference<beans::XPropertySet>(portion->nextElement(), uno::UNO_QUERY));
        }
    }

    void AddTable(const uno::Reference<text::XTextTable>& table, int depth)
    {
        for (const rtl::OUString& cell : table->getCellNames())
            AddText(uno::Reference<uno::XInterface>(table->getCellByName(cell), uno::UNO_QUERY), depth + 1);
    }

    void AddShapes(const uno::Reference<container::XIndexAccess>& shapes, int depth = 0)
    {
        if (!shapes.is() || depth > 16)
            return;
        for (sal_Int32 i = 0; i < shapes->getCount(); ++i)
        {
            uno::Reference<uno::XInterface> shape(shapes->getByIndex(i), uno::UNO_QUERY);
            uno::Reference<drawing::XShapes> group(shape, uno::UNO_QUERY);
            if (group.is())
                AddShapes(uno::Reference<container::XIndexAccess>(group, uno::UNO_QUERY), depth + 1);
            else
                AddText(shape, depth + 1);
        }
    }

private:
    // Which of the scripts the text of the portion holds, as soffice tells
    // them apart (its break iterator's script types; weak characters go
    // with their neighbours). Text below Hebrew is Western and weak only.
    std::array<bool, kScriptFontCount> ScriptsOf(const uno::Reference<beans::XPropertySet>& portion)
    {
        std::array<bool, kScriptFontCount> found{true, false, false};
        const uno::Reference<text::XTextRange> range(portion, uno::UNO_QUERY);
        const rtl::OUString text = range.is() ? range->getString() : rtl::OUString();
        bool plain = true;
        for (sal_Int32 i = 0; plain && i < text.getLength(); ++i)
            plain = text[i] < 0x0590;
        if (plain)
            return found;
        if (!mBreakIterator.is() && !mNoBreakIterator)
        {
            try
            {
                mBreakIterator = i18n::BreakIterator::create(LOAdapter::Get().GetContext());
            }
            catch (const uno::Exception&)
            {
            }
            mNoBreakIterator = !mBreakIterator.is();
        }
        // Without soffice's iterator a text of other scripts may use either font.
        if (!mBreakIterator.is())
            return {true, true, true};
        for (sal_Int32 at = 0; at < text.getLength();)
        {
            const sal_Int16 type = mBreakIterator->getScriptType(text, at);
            if (type == i18n::ScriptType::ASIAN)
                found[kScriptFont_Asian] = true;
            else if (type == i18n::ScriptType::COMPLEX)
                found[kScriptFont_Complex] = true;
            const sal_Int32 end = mBreakIterator->endOfScript(text, at, type);
            at = end > at ? end : at + 1;
        }
        return found;
    }

    uno::Reference<i18n::XBreakIterator> mBreakIterator;
    bool mNoBreakIterator = false;
};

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
        uno::Reference<container::XNameAccess> graphics = writer->getGraphicObjects();
        for (const rtl::OUString& name : graphics->getElementNames())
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
    FontCollector collector;
    try
    {
        uno::Reference<text::XTextDocument> writer(model, uno::UNO_QUERY);
        if (writer.is())
        {
            collector.AddText(writer->getText());
            uno::Reference<text::XTextFramesSupplier> frames(model, uno::UNO_QUERY);
            if (frames.is())
            {
                uno::Reference<container::XNameAccess> all = frames->getTextFrames();
                for (const rtl::OUString& name : all->getElementNames())
                    collector.AddText(uno::Reference<uno::XInterface>(all->getByName(name), uno::UNO_QUERY), 1);
            }
            uno::Reference<drawing::XDrawPageSupplier> page(model, uno::UNO_QUERY);
            if (page.is())
                collector.AddShapes(uno::Reference<container::XIndexAccess>(page->getDrawPage(), uno::UNO_QUERY));
        }
        uno::Reference<drawing::XDrawPagesSupplier> draw(model, uno::UNO_QUERY);
        if (draw.is() && !writer.is())
        {
            uno::Reference<container::XIndexAccess> pages(draw->getDrawPages(), uno::UNO_QUERY);
            for (sal_Int32 i = 0; pages.is() && i < pages->getCount(); ++i)
                collector.AddShapes(uno::Reference<container::XIndexAccess>(pages->getByIndex(i), uno::UNO_QUERY));
        }
    }
    catch (const uno::Exception& e)
    {
        OutputIndentedAndFormattedString(0, "*** ERROR:  reading the document's fonts: %s", ToUtf8(e.Message).c_str());
    }
    return collector.fonts;
}

std::vector<std::string> LODocumentModel::GetLinkedGraphicPaths(const uno::Reference<frame::XModel>& model)
{
    std::vector<std::string> paths;
    const std::string document = GetPath(model);
    const std::string folder = document.empty() ? std::string() : document.substr(0, document.rfind('/') + 1);
    try
    {
        for (const auto& object : GraphicObjects(model))
        {
            if (!object.is())
                continue;
            uno::Reference<beans::XPropertySet> graphic(object->getPropertyValue("Graphic"), uno::UNO_QUERY);
            rtl::OUString origin;
            if (graphic.is())
                graphic->getPropertyValue("OriginURL") >>= origin;
            std::string path = PathOfURL(origin);
            if (path.empty())
                continue;
            if (!FileExists(path) && !folder.empty())
            {
                // A missing link is looked for beside the document, by its name.
                const std::string beside = folder + path.substr(path.rfind('/') + 1);
                OutputIndentedAndFormattedString(0, ">>> Linked file \"%s\" is missing; trying \"%s\"", path.c_str(),
                                                 beside.c_str());
                if (!FileExists(beside))
                    continue;
                rtl::OUString url;
                if (osl::FileBase::getFileURLFromSystemPath(FromUtf8(beside), url) == osl::FileBase::E_None)
                {
                    try
                    {
                        object->setPropertyValue("GraphicURL", uno::Any(url));
                    }
                    catch (const uno::Exception&)
                    {
                        OutputIndentedAndFormattedString(0, "*** Failed to relink \"%s\"", beside.c_str());
                    }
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
