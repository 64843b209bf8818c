#include "LODrawOutliner.h"

#include <com/sun/star/lang/XUnoTunnel.hpp>

#include "LOHostFunction.h"

using namespace css;

namespace
{
// LibreOffice 7.4's names (x86-64 Itanium C++ ABI): the id a model hands
// its SdrModel out for, SdrModel::GetDrawOutliner (const SdrTextObj*) and
// Outliner::SetFixedCellHeight (bool). A draw outliner is an SdrOutliner,
// whose one base is the Outliner.
const char* const kModelTunnelId = "_ZN8SdrModel14getUnoTunnelIdEv";
const char* const kGetDrawOutliner = "_ZNK8SdrModel15GetDrawOutlinerEPK10SdrTextObj";
const char* const kSetFixedCellHeight = "_ZN8Outliner18SetFixedCellHeightEb";

using ModelTunnelIdFunction = const uno::Sequence<sal_Int8>& (*)();
using GetDrawOutlinerFunction = void* (*)(const void* model, const void* textObject);
using SetFixedCellHeightFunction = void (*)(void* outliner, bool fixed);

struct SFunctions
{
    SFunctions()
    {
        const char* const without = "tables laid out again measure their rows as the last text did";
        tunnelId = reinterpret_cast<ModelTunnelIdFunction>(LOFindHostFunction(kModelTunnelId, without));
        getDrawOutliner = reinterpret_cast<GetDrawOutlinerFunction>(LOFindHostFunction(kGetDrawOutliner, without));
        setFixedCellHeight =
            reinterpret_cast<SetFixedCellHeightFunction>(LOFindHostFunction(kSetFixedCellHeight, without));
    }
    bool IsBound() const { return tunnelId != nullptr && getDrawOutliner != nullptr && setFixedCellHeight != nullptr; }

    ModelTunnelIdFunction tunnelId = nullptr;
    GetDrawOutlinerFunction getDrawOutliner = nullptr;
    SetFixedCellHeightFunction setFixedCellHeight = nullptr;
};
}  // namespace

bool LODrawOutliner::SetFontIndependentLineSpacing(const uno::Reference<frame::XModel>& model, bool independent)
{
    static const SFunctions functions;
    const uno::Reference<lang::XUnoTunnel> tunnel(model, uno::UNO_QUERY);
    if (!functions.IsBound() || !tunnel.is())
        return false;
    const sal_Int64 drawModel = tunnel->getSomething(functions.tunnelId());
    if (drawModel == 0)
        return false;
    // Asked for no shape, the outliner forgets the one it served last: the
    // next shape sets it up afresh, as one that follows another does.
    void* outliner = functions.getDrawOutliner(reinterpret_cast<const void*>(drawModel), nullptr);
    if (outliner == nullptr)
        return false;
    functions.setFixedCellHeight(outliner, independent);
    return true;
}
