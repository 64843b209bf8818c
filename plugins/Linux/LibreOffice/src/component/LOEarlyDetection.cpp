#include "LOEarlyDetection.h"

#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/document/XExtendedFilterDetection.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/supportsservice.hxx>

#include "LOAdapter.h"
#include "LODocumentPackage.h"
#include "LOFileFamilies.h"
#include "LOHostFontView.h"
#include "LOLoadFailureWatch.h"
#include "PluginTraceLog.h"
#include "TressoryResponder.h"

using namespace css;

const char* const LOEarlyDetection::kImplementationName = "com.corvanta.FontManagement.LO74.EarlyDetection";

namespace
{
// How the extension reads the families a file of a type names.
enum class EFormat
{
    kPackage,     // an OpenDocument package: its styles.xml and content.xml
    kFlat,        // a flat OpenDocument: the file
    kPowerPoint,  // a PowerPoint file: its themes and text parts
};

// soffice's own detection of each type TypeDetection.xcu hands to this one.
struct SOwnDetection
{
    const char* type;
    const char* detection;
    EFormat format;
};
const SOwnDetection kOwnDetections[] = {
    {"impress8", "com.sun.star.comp.filters.StorageFilterDetect", EFormat::kPackage},
    {"impress_ODP_FlatXML", "com.sun.star.comp.filters.XMLFilterDetect", EFormat::kFlat},
    {"MS PowerPoint 2007 XML", "com.sun.star.comp.oox.FormatDetector", EFormat::kPowerPoint},
    {"Office Open XML Presentation", "com.sun.star.comp.oox.FormatDetector", EFormat::kPowerPoint},
    {"writer8", "com.sun.star.comp.filters.StorageFilterDetect", EFormat::kPackage},
    {"writer_ODT_FlatXML", "com.sun.star.comp.filters.XMLFilterDetect", EFormat::kFlat},
};

// The row of the type, or null.
const SOwnDetection* OwnDetectionOf(const rtl::OUString& type)
{
    const rtl::OString name = type.toUtf8();
    for (const SOwnDetection& own : kOwnDetections)
        if (std::strcmp(own.type, name.getStr()) == 0)
            return &own;
    return nullptr;
}

// The families the file of a type named above names (empty for another
// type), read from the file as it lies on disk: the descriptor's stream is
// soffice's import's, and is left where it stands.
LOFileFamilies FamiliesOfTheFile(const uno::Reference<uno::XComponentContext>& context, const rtl::OUString& url,
                                 const rtl::OUString& type)
{
    LOFileFamilies families;
    const SOwnDetection* own = OwnDetectionOf(type);
    if (own == nullptr)
        return families;
    try
    {
        const auto read = [&](const LOXmlSource& source) { families.Read(source); };
        const auto readPart = [&](const LOXmlSource& source) { families.ReadPresentationPart(source); };
        switch (own->format)
        {
            case EFormat::kFlat:
                families.ReadFlatFile(LODocumentPackage::PathOfURL(url));
                break;
            case EFormat::kPackage:
                (void)LODocumentPackage::ReadOpenDocumentParts(LODocumentPackage::Open(context, url), read);
                break;
            case EFormat::kPowerPoint:
                (void)LODocumentPackage::ReadPowerPointTextParts(LODocumentPackage::Open(context, url), readPart,
                                                                 [&] { return families.MayReadMore(); });
                break;
        }
    }
    catch (const uno::Exception& e)
    {
        OutputIndentedAndFormattedString(0, "The file's families are not read: %s", e.Message.toUtf8().getStr());
    }
    return families;
}

rtl::OUString StringOf(const uno::Sequence<beans::PropertyValue>& descriptor, const char* name)
{
    rtl::OUString value;
    for (const beans::PropertyValue& property : descriptor)
        if (property.Name.equalsAscii(name))
            (void)(property.Value >>= value);
    return value;
}

bool Has(const uno::Sequence<beans::PropertyValue>& descriptor, const char* name)
{
    for (const beans::PropertyValue& property : descriptor)
        if (property.Name.equalsAscii(name) && property.Value.hasValue())
            return true;
    return false;
}

// A request of the load of the early opening of identifier, before its
// handler has it: at the load's failure the opening's faces go.
void NoteTheLoadsRequest(const std::string& identifier, const uno::Any& asked, bool failure)
{
    OutputIndentedAndFormattedString(0, "the load's interaction: %s (code 0x%x)",
                                     asked.getValueTypeName().toUtf8().getStr(),
                                     LOLoadFailureWatch::ErrorCodeOf(asked));
    // Only there does the font system take an update.
    if (!failure || !LOHostFontView::Get().CallerHoldsSolarMutex())
        return;
    LOCoreEntry entry;
    TressoryResponder::AfterFailedImport(identifier);
}

// soffice's type detection and its loader carry the descriptor on after the
// detection: the load's error reaches the watch in place of its handler. A
// load without a handler lets the faces go at its thread's next detection.
void WatchForTheLoadsFailure(uno::Sequence<beans::PropertyValue>& descriptor, const std::string& identifier)
{
    beans::PropertyValue* const properties = descriptor.getArray();
    for (sal_Int32 i = 0; i < descriptor.getLength(); ++i)
    {
        uno::Reference<task::XInteractionHandler> handler;
        if (!properties[i].Name.equalsAscii("InteractionHandler") || !(properties[i].Value >>= handler) ||
            !handler.is())
            continue;
        properties[i].Value <<= LOLoadFailureWatch::Watch(handler, [identifier](const uno::Any& asked, bool failure)
                                                          { NoteTheLoadsRequest(identifier, asked, failure); });
        OutputIndentedAndFormattedString(0, "early detection: the load's interaction handler is watched for its error");
    }
}

class EarlyDetection : public cppu::WeakImplHelper2<document::XExtendedFilterDetection, lang::XServiceInfo>
{
public:
    explicit EarlyDetection(const uno::Reference<uno::XComponentContext>& context) : mContext(context) {}

    rtl::OUString SAL_CALL detect(uno::Sequence<beans::PropertyValue>& descriptor) override
    {
        const auto start = std::chrono::steady_clock::now();
        const rtl::OUString type = StringOf(descriptor, "TypeName");
        const rtl::OString typeName = type.toUtf8();
        const SOwnDetection* asked = OwnDetectionOf(type);
        const char* detection = asked != nullptr ? asked->detection : nullptr;
        rtl::OUString answer;
        if (detection != nullptr && mContext.is())
        {
            const uno::Reference<document::XExtendedFilterDetection> own(
                mContext->getServiceManager()->createInstanceWithContext(rtl::OUString::createFromAscii(detection),
                                                                         mContext),
                uno::UNO_QUERY);
            if (own.is())
                answer = own->detect(descriptor);
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const rtl::OUString url = StringOf(descriptor, "URL");
        OutputIndentedAndFormattedString(0, "early detection of %s (type %s, stream %d): %s in %.1f ms",
                                         url.toUtf8().getStr(), typeName.getStr(),
                                         Has(descriptor, "InputStream") ? 1 : 0, answer.toUtf8().getStr(), ms);
        if (answer.isEmpty())
            return answer;
        // Faces opened now could reach soffice's font list only at the
        // opening, after the import laid the text out without them: the
        // opening's own pass reads the document and opens them as well.
        if (!LOHostFontView::Get().CallerHoldsSolarMutex())
        {
            OutputIndentedAndFormattedString(0,
                                             "early detection: soffice's lock is not held, the opening reads the file");
            return answer;
        }
        {
            LOCoreEntry entry;
            TressoryResponder::BeforeDetection(LODocumentPackage::PathOfURL(url));
        }
        const auto read = std::chrono::steady_clock::now();
        const LOFileFamilies file = FamiliesOfTheFile(mContext, url, answer);
        const std::vector<std::string>& families = file.Families();
        std::string named;
        for (const std::string& family : families)
            named += (named.empty() ? "" : ", ") + family;
        OutputIndentedAndFormattedString(
            0, "early detection: %d families named (%s) read in %.1f ms", static_cast<int>(families.size()),
            named.c_str(), std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - read).count());
        if (!families.empty())
        {
            const auto activation = std::chrono::steady_clock::now();
            std::string opened;
            {
                LOCoreEntry entry;
                opened = TressoryResponder::BeforeImport(LODocumentPackage::PathOfURL(url), families, file.Styles());
            }
            if (!opened.empty())
                WatchForTheLoadsFailure(descriptor, opened);
            OutputIndentedAndFormattedString(
                0, "early detection: activation in %.1f ms",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - activation).count());
        }
        return answer;
    }

    rtl::OUString SAL_CALL getImplementationName() override
    {
        return rtl::OUString::createFromAscii(LOEarlyDetection::kImplementationName);
    }
    sal_Bool SAL_CALL supportsService(const rtl::OUString& name) override { return cppu::supportsService(this, name); }
    uno::Sequence<rtl::OUString> SAL_CALL getSupportedServiceNames() override
    {
        uno::Sequence<rtl::OUString> names(2);
        names.getArray()[0] = rtl::OUString::createFromAscii(LOEarlyDetection::kImplementationName);
        names.getArray()[1] = "com.sun.star.document.ExtendedTypeDetection";
        return names;
    }

private:
    const uno::Reference<uno::XComponentContext> mContext;
};
}  // namespace

uno::Reference<uno::XInterface> LOEarlyDetection::Create(const uno::Reference<uno::XComponentContext>& context)
{
    return static_cast<cppu::OWeakObject*>(new EarlyDetection(context));
}
