/*
 * Hooks one listener into soffice's global document events and passes on those the event table has
 * signals for. Install creates the listener and registers it; from then on each event arrives in
 * documentEventOccured, which filters it by source and name before calling the responder. Remove
 * unregisters it. Install and Remove share the broadcaster and listener references under one
 * mutex, which event handling does not take.
 */
#include "LODocumentListener.h"

#include <com/sun/star/document/XDocumentEventBroadcaster.hpp>
#include <com/sun/star/document/XDocumentEventListener.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/theGlobalEventBroadcaster.hpp>
#include <cppuhelper/implbase1.hxx>

#include <mutex>

#include "LOAdapter.h"
#include "LOEventTable.h"
#include "LOUnoStrings.h"
#include "PluginTraceLog.h"
#include "TressoryResponder.h"

using namespace css;

namespace
{
class DocumentEventListener : public cppu::WeakImplHelper1<document::XDocumentEventListener>
{
public:
    void SAL_CALL documentEventOccured(const document::DocumentEvent& event) override
    {
        // The query gives null for a source that is no document model, and the event is then
        // dropped.
        const uno::Reference<frame::XModel> model(event.Source, uno::UNO_QUERY);
        if (!model.is())
            return;
        const std::string name = ToUtf8(event.EventName);
        // Most events (layout, titles, views) are none of the adapter's: no lock for them.
        SDocumentEventState probe;
        if (SignalsForDocumentEvent(name, probe).empty())
            return;
        try
        {
            // Declared before the call so that it is held until the responder returns or throws.
            LOCoreEntry entry;
            TressoryResponder::RespondToEvent(name, model);
        }
        catch (const uno::Exception& e)
        {
            OutputIndentedAndFormattedString(0, "*** ERROR:  %s while handling %s", e.Message.toUtf8().getStr(),
                                             name.c_str());
        }
    }
    void SAL_CALL disposing(const lang::EventObject&) override {}
};

std::mutex sListenerLock;
uno::Reference<document::XDocumentEventBroadcaster> sBroadcaster;
uno::Reference<document::XDocumentEventListener> sListener;
}  // namespace

void LODocumentListener::Install(const uno::Reference<uno::XComponentContext>& context)
{
    std::lock_guard<std::mutex> guard(sListenerLock);
    // A set listener means already registered: a second Install would otherwise deliver each event
    // twice.
    if (sListener.is())
        return;
    try
    {
        sBroadcaster.set(frame::theGlobalEventBroadcaster::get(context), uno::UNO_QUERY_THROW);
        sListener = new DocumentEventListener();
        sBroadcaster->addDocumentEventListener(sListener);
    }
    catch (const uno::Exception& e)
    {
        OutputIndentedAndFormattedString(0, "*** ERROR:  no document events: %s", e.Message.toUtf8().getStr());
        // Both are cleared so that a later Install can try again.
        sBroadcaster.clear();
        sListener.clear();
    }
}

void LODocumentListener::Remove()
{
    std::lock_guard<std::mutex> guard(sListenerLock);
    if (sBroadcaster.is() && sListener.is())
    {
        try
        {
            // Needs the same reference that was added; a failure here still lets both be released
            // below.
            sBroadcaster->removeDocumentEventListener(sListener);
        }
        catch (const uno::Exception&)
        {
        }
    }
    sBroadcaster.clear();
    sListener.clear();
}
