/*
 * Makes graphics that link a file by calling vcl's constructors and methods through pointers that
 * Functions looks up once and keeps. Make and MakeRead check that the pointers they need are
 * there, then hand Linking a callable that runs one Graphic constructor. Linking supplies the
 * memory, sets the origin, takes the XGraphic out and destroys the temporary, so both ways share
 * one lifetime rule.
 */
#include "LOGraphicLink.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/io/SequenceInputStream.hpp>

#include <memory>

#include "LOHostFunction.h"

using namespace css;

namespace
{
const char* const kGraphicFromLink = "_ZN7GraphicC1ERK19GraphicExternalLink";
const char* const kSetOriginURL = "_ZN7Graphic12setOriginURLERKN3rtl8OUStringE";
const char* const kGetXGraphic = "_ZNK7Graphic11GetXGraphicEv";
const char* const kGraphicFromXGraphic = "_ZN7GraphicC1ERKN3com3sun4star3uno9ReferenceINS2_7graphic8XGraphicEEE";

// vcl's GraphicExternalLink and Graphic as 7.4 lays them out: the link's one
// member is its URL; a Graphic's is the shared pointer to its implementation,
// whose control block, made by vcl, deletes it.
struct SExternalLink
{
    rtl::OUString url;
};
using SGraphic = std::shared_ptr<void>;

// The member functions take the object as their first argument.
using GraphicFromLinkFunction = void (*)(SGraphic* self, const SExternalLink& link);
using SetOriginURLFunction = void (*)(SGraphic* self, const rtl::OUString& url);
using GetXGraphicFunction = uno::Reference<graphic::XGraphic> (*)(const SGraphic* self);
using GraphicFromXGraphicFunction = void (*)(SGraphic* self, const uno::Reference<graphic::XGraphic>& graphic);

struct SFunctions
{
    GraphicFromLinkFunction graphicFromLink = nullptr;
    SetOriginURLFunction setOriginURL = nullptr;
    GetXGraphicFunction getXGraphic = nullptr;
    GraphicFromXGraphicFunction graphicFromXGraphic = nullptr;
    // Leaves graphicFromXGraphic out on purpose: without it Make still works, and MakeRead alone
    // answers null.
    bool Bound() const { return graphicFromLink != nullptr && setOriginURL != nullptr && getXGraphic != nullptr; }
};

const SFunctions& Functions()
{
    // Filled at the first call and kept, nulls included: a name not found is neither looked up nor
    // logged again.
    static const SFunctions functions = []
    {
        const char* const without = "a missing link found elsewhere is not relinked";
        SFunctions found;
        found.graphicFromLink = reinterpret_cast<GraphicFromLinkFunction>(LOFindHostFunction(kGraphicFromLink, without));
        found.setOriginURL = reinterpret_cast<SetOriginURLFunction>(LOFindHostFunction(kSetOriginURL, without));
        found.getXGraphic = reinterpret_cast<GetXGraphicFunction>(LOFindHostFunction(kGetXGraphic, without));
        found.graphicFromXGraphic = reinterpret_cast<GraphicFromXGraphicFunction>(
            LOFindHostFunction(kGraphicFromXGraphic, "a relinked picture of Writer is read when Writer draws it"));
        return found;
    }();
    return functions;
}
// The graphic made by make (a Graphic's constructor), linking the file.
template <typename Make>
uno::Reference<graphic::XGraphic> Linking(const rtl::OUString& fileURL, Make make)
{
    const SFunctions& functions = Functions();
    // Raw memory, because make runs a constructor on it. Its size and alignment are those of the
    // shared pointer that stands for vcl's Graphic, so the two layouts must agree.
    alignas(SGraphic) unsigned char storage[sizeof(SGraphic)];
    SGraphic* graphic = reinterpret_cast<SGraphic*>(storage);
    make(graphic);
    // Set before the XGraphic is taken, so that what the caller gets already has its origin.
    functions.setOriginURL(graphic, fileURL);
    uno::Reference<graphic::XGraphic> made = functions.getXGraphic(graphic);
    // Nothing destroys an object built in a byte array by itself. Without this call its share of
    // the implementation would never be released.
    graphic->~SGraphic();
    return made;
}
}  // namespace

uno::Reference<graphic::XGraphic> LOGraphicLink::Make(const rtl::OUString& fileURL)
{
    const SFunctions& functions = Functions();
    if (!functions.Bound())
        return nullptr;
    // The temporary link lives until the constructor call ends, and Linking runs the callable
    // before it returns, so capturing by reference holds.
    return Linking(fileURL, [&](SGraphic* graphic) { functions.graphicFromLink(graphic, SExternalLink{fileURL}); });
}

uno::Reference<graphic::XGraphic> LOGraphicLink::MakeRead(const rtl::OUString& fileURL,
                                                          const uno::Sequence<sal_Int8>& bytes,
                                                          const uno::Reference<uno::XComponentContext>& context)
{
    const SFunctions& functions = Functions();
    if (!functions.Bound() || functions.graphicFromXGraphic == nullptr || !context.is())
        return nullptr;
    uno::Reference<graphic::XGraphic> read;
    try
    {
        beans::PropertyValue input;
        input.Name = "InputStream";
        // The provider reads the picture from memory; fileURL takes no part in the decoding and
        // serves only as the origin set in Linking.
        input.Value <<= io::SequenceInputStream::createStreamFromSequence(context, bytes);
        read = graphic::GraphicProvider::create(context)->queryGraphic(uno::Sequence<beans::PropertyValue>(&input, 1));
    }
    catch (const uno::Exception&)
    {
        // Bytes no filter of soffice reads hold no picture.
    }
    // Reached with null both after an exception and when the provider answers without a graphic.
    if (!read.is())
        return nullptr;
    return Linking(fileURL, [&](SGraphic* graphic) { functions.graphicFromXGraphic(graphic, read); });
}
