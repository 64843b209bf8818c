#include "LOGraphicLink.h"

#include <memory>

#include "LOHostFunction.h"

using namespace css;

namespace
{
const char* const kGraphicFromLink = "_ZN7GraphicC1ERK19GraphicExternalLink";
const char* const kSetOriginURL = "_ZN7Graphic12setOriginURLERKN3rtl8OUStringE";
const char* const kGetXGraphic = "_ZNK7Graphic11GetXGraphicEv";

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

struct SFunctions
{
    GraphicFromLinkFunction graphicFromLink = nullptr;
    SetOriginURLFunction setOriginURL = nullptr;
    GetXGraphicFunction getXGraphic = nullptr;
    bool Bound() const { return graphicFromLink != nullptr && setOriginURL != nullptr && getXGraphic != nullptr; }
};

const SFunctions& Functions()
{
    static const SFunctions functions = []
    {
        const char* const without = "a missing link found elsewhere is not relinked";
        SFunctions found;
        found.graphicFromLink = reinterpret_cast<GraphicFromLinkFunction>(LOFindHostFunction(kGraphicFromLink, without));
        found.setOriginURL = reinterpret_cast<SetOriginURLFunction>(LOFindHostFunction(kSetOriginURL, without));
        found.getXGraphic = reinterpret_cast<GetXGraphicFunction>(LOFindHostFunction(kGetXGraphic, without));
        return found;
    }();
    return functions;
}
}  // namespace

uno::Reference<graphic::XGraphic> LOGraphicLink::Make(const rtl::OUString& fileURL)
{
    const SFunctions& functions = Functions();
    if (!functions.Bound())
        return nullptr;
    alignas(SGraphic) unsigned char storage[sizeof(SGraphic)];
    SGraphic* graphic = reinterpret_cast<SGraphic*>(storage);
    functions.graphicFromLink(graphic, SExternalLink{fileURL});
    functions.setOriginURL(graphic, fileURL);
    uno::Reference<graphic::XGraphic> made = functions.getXGraphic(graphic);
    graphic->~SGraphic();
    return made;
}
