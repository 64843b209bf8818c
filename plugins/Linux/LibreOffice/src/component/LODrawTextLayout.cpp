#include "LODrawTextLayout.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XMasterPagesSupplier.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>

#include "LODocumentModel.h"
#include "PluginTraceLog.h"

using namespace css;

namespace
{
// A text attribute every text shape has, whose setting makes soffice format
// the text again.
const char kTextAttribute[] = "TextLeftDistance";

class Relayout
{
public:
    void Pages(const uno::Reference<container::XIndexAccess>& pages)
    {
        for (sal_Int32 i = 0; pages.is() && i < pages->getCount() && mLeft > 0; ++i)
            Shapes(uno::Reference<container::XIndexAccess>(pages->getByIndex(i), uno::UNO_QUERY), 0);
    }

    int Count() const { return mCount; }

private:
    void Shapes(const uno::Reference<container::XIndexAccess>& shapes, int depth)
    {
        if (!shapes.is() || depth > LODrawTextLayout::kMaxDepth)
            return;
        for (sal_Int32 i = 0; i < shapes->getCount() && mLeft > 0; ++i, --mLeft)
        {
            const uno::Reference<uno::XInterface> shape(shapes->getByIndex(i), uno::UNO_QUERY);
            if (uno::Reference<drawing::XShapes>(shape, uno::UNO_QUERY).is())
            {
                Shapes(uno::Reference<container::XIndexAccess>(shape, uno::UNO_QUERY), depth + 1);
                continue;
            }
            const uno::Reference<lang::XServiceInfo> service(shape, uno::UNO_QUERY);
            const uno::Reference<beans::XPropertySet> properties(shape, uno::UNO_QUERY);
            if (!service.is() || !service->supportsService("com.sun.star.drawing.Text") || !properties.is())
                continue;
            try
            {
                const rtl::OUString name = rtl::OUString::createFromAscii(kTextAttribute);
                properties->setPropertyValue(name, properties->getPropertyValue(name));
                ++mCount;
            }
            catch (const uno::Exception& e)
            {
                OutputIndentedAndFormattedString(0, "*** ERROR:  laying a shape's text out again: %s",
                                                 e.Message.toUtf8().getStr());
            }
        }
    }

    int mLeft = LODrawTextLayout::kMaxShapes;
    int mCount = 0;
};
}  // namespace

int LODrawTextLayout::LayOutAgain(const uno::Reference<frame::XModel>& model)
{
    const uno::Reference<drawing::XMasterPagesSupplier> masters(model, uno::UNO_QUERY);
    const uno::Reference<drawing::XDrawPagesSupplier> pages(model, uno::UNO_QUERY);
    if (!masters.is() || !pages.is())
        return 0;
    Relayout relayout;
    const bool modified = LODocumentModel::IsModified(model);
    try
    {
        relayout.Pages(uno::Reference<container::XIndexAccess>(masters->getMasterPages(), uno::UNO_QUERY));
        relayout.Pages(uno::Reference<container::XIndexAccess>(pages->getDrawPages(), uno::UNO_QUERY));
    }
    catch (const uno::Exception& e)
    {
        OutputIndentedAndFormattedString(0, "*** ERROR:  laying the pages' text out again: %s",
                                         e.Message.toUtf8().getStr());
    }
    LODocumentModel::SetModified(model, modified);
    OutputIndentedAndFormattedString(0, "%d shapes' text laid out again", relayout.Count());
    return relayout.Count();
}
