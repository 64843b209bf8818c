#include "LOTerminateWatch.h"

#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XDesktop.hpp>
#include <com/sun/star/frame/XTerminateListener2.hpp>
#include <cppuhelper/implbase1.hxx>

#include <mutex>

#include "LOAdapter.h"
#include "PluginTraceLog.h"

using namespace css;

namespace
{
class TerminateListener : public cppu::WeakImplHelper1<frame::XTerminateListener2>
{
public:
    // Never a veto: the adapter only notes that the quit began.
    void SAL_CALL queryTermination(const lang::EventObject&) override { LOAdapter::Get().NoteQuit(true); }
    void SAL_CALL cancelTermination(const lang::EventObject&) override { LOAdapter::Get().NoteQuit(false); }
    void SAL_CALL notifyTermination(const lang::EventObject&) override {}
    void SAL_CALL disposing(const lang::EventObject&) override {}
};

std::mutex sWatchLock;
uno::Reference<frame::XDesktop> sDesktop;
uno::Reference<frame::XTerminateListener> sListener;
}  // namespace

void LOTerminateWatch::Install(const uno::Reference<uno::XComponentContext>& context)
{
    std::lock_guard<std::mutex> guard(sWatchLock);
    if (sListener.is())
        return;
    try
    {
        sDesktop.set(frame::Desktop::create(context), uno::UNO_QUERY_THROW);
        sListener = new TerminateListener();
        sDesktop->addTerminateListener(sListener);
    }
    catch (const uno::Exception& e)
    {
        OutputIndentedAndFormattedString(0, "*** ERROR:  the quit is not seen as it begins: %s",
                                         e.Message.toUtf8().getStr());
        sDesktop.clear();
        sListener.clear();
    }
}

void LOTerminateWatch::Remove()
{
    std::lock_guard<std::mutex> guard(sWatchLock);
    if (sDesktop.is() && sListener.is())
    {
        try
        {
            sDesktop->removeTerminateListener(sListener);
        }
        catch (const uno::Exception&)
        {
        }
    }
    sDesktop.clear();
    sListener.clear();
}
