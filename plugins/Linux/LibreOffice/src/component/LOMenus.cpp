/*
 * Connects soffice's menus to the adapter's actions through two UNO objects. The protocol handler
 * turns a command URL into an action number, runs it on the model of its frame and tells status
 * listeners whether the command is enabled and what its title is. The library menu controller
 * fills a popup from the current library entries and maps a chosen item id back to an action.
 * Status listeners are kept in one list shared by the handlers, under a mutex of its own, so that
 * RefreshCommandStates can send the states again at any time.
 */
#include "LOMenus.h"

#include <com/sun/star/awt/MenuItemStyle.hpp>
#include <com/sun/star/awt/XMenuListener.hpp>
#include <com/sun/star/awt/XPopupMenu.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/FeatureStateEvent.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatch.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XPopupMenuController.hpp>
#include <com/sun/star/frame/XStatusListener.hpp>
#include <com/sun/star/lang/XInitialization.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/URL.hpp>
#include <cppuhelper/implbase4.hxx>
#include <cppuhelper/supportsservice.hxx>

#include <mutex>

#include "AutoActivationMenus.h"
#include "LOAdapter.h"
#include "LOUnoStrings.h"
#include "TressoryActionComponent.h"

using namespace css;

namespace
{
uno::Sequence<rtl::OUString> OneName(const char* name)
{
    uno::Sequence<rtl::OUString> names(1);
    names.getArray()[0] = rtl::OUString::createFromAscii(name);
    return names;
}

// The fixed action a command URL names, or 0.
int32_t ActionForURL(const rtl::OUString& url)
{
    const std::string text = ToUtf8(url);
    const std::string protocol = kLOCommandProtocol;
    // rfind with position 0 matches at the start only, so a URL that merely contains the protocol
    // further on gives 0. What follows the protocol is the command word.
    return text.rfind(protocol, 0) == 0 ? ActionForCommandWord(text.substr(protocol.size())) : 0;
}

// Null when the frame is gone or has no controller, so callers pass the result on as "no document"
// instead of checking the frame themselves.
uno::Reference<frame::XModel> ModelOfFrame(const uno::Reference<frame::XFrame>& frame)
{
    if (!frame.is())
        return nullptr;
    uno::Reference<frame::XController> controller = frame->getController();
    return controller.is() ? controller->getModel() : nullptr;
}

// The status listeners of every command URL, to send states again.
struct SListener
{
    // A strong reference: the entry keeps the listener alive until removeStatusListener takes it
    // out.
    uno::Reference<frame::XStatusListener> listener;
    util::URL url;
    // Weak, so that a listener still registered does not keep a closed frame alive; its state is
    // then computed without a model.
    uno::WeakReference<frame::XFrame> frame;
};
// Guards sListeners alone and is not held while a listener is called: statusChanged may come back
// into addStatusListener or removeStatusListener, and this mutex is not recursive.
std::mutex sListenersLock;
std::vector<SListener> sListeners;

frame::FeatureStateEvent StateEvent(const util::URL& url, const uno::Reference<frame::XModel>& model,
                                    const uno::Reference<uno::XInterface>& source)
{
    frame::FeatureStateEvent event;
    event.Source = source;
    event.FeatureURL = url;
    event.Requery = false;
    SActionState state;
    {
        // The entry ends with this block, so the title lookup below and the caller's statusChanged
        // run outside it.
        LOCoreEntry entry;
        state = TressoryActionComponent::UpdateActionState(ActionForURL(url.Complete), model);
    }
    event.IsEnabled = (state.state & kActionStateEnabled) != 0;
    // Without a title key, or with a key that has no text, State stays void and only IsEnabled
    // tells the listener something.
    if (!state.titleKey.empty())
    {
        const std::string title = AutoActivationMenus::LocalizedText(state.titleKey.c_str());
        if (!title.empty())
            event.State <<= FromUtf8(title);
    }
    return event;
}

class ProtocolHandler : public cppu::WeakImplHelper4<frame::XDispatchProvider, frame::XDispatch, lang::XInitialization,
                                                     lang::XServiceInfo>
{
public:
    // XInitialization: the frame the commands act on.
    void SAL_CALL initialize(const uno::Sequence<uno::Any>& arguments) override
    {
        for (const uno::Any& argument : arguments)
        {
            // An argument that holds no frame queries to an empty reference and is passed over; of
            // several frames the last one counts.
            uno::Reference<frame::XFrame> frame(argument, uno::UNO_QUERY);
            if (frame.is())
                mFrame = frame;
        }
    }
    uno::Reference<frame::XDispatch> SAL_CALL queryDispatch(const util::URL& url, const rtl::OUString&,
                                                            sal_Int32) override
    {
        // Only the protocol is checked here. A URL with an unknown command word still gets this
        // object, and dispatch then ignores it because its action is 0.
        return url.Complete.startsWith(rtl::OUString::createFromAscii(kLOCommandProtocol)) ? this : nullptr;
    }
    uno::Sequence<uno::Reference<frame::XDispatch>> SAL_CALL
    queryDispatches(const uno::Sequence<frame::DispatchDescriptor>& requests) override
    {
        uno::Sequence<uno::Reference<frame::XDispatch>> result(requests.getLength());
        for (sal_Int32 i = 0; i < requests.getLength(); ++i)
            result.getArray()[i] =
                queryDispatch(requests[i].FeatureURL, requests[i].FrameName, requests[i].SearchFlags);
        return result;
    }
    void SAL_CALL dispatch(const util::URL& url, const uno::Sequence<beans::PropertyValue>&) override
    {
        const int32_t action = ActionForURL(url.Complete);
        if (action == 0)
            return;
        LOCoreEntry entry;
        TressoryActionComponent::DoAction(action, ModelOfFrame(mFrame));
    }
    void SAL_CALL addStatusListener(const uno::Reference<frame::XStatusListener>& listener,
                                    const util::URL& url) override
    {
        if (!listener.is())
            return;
        {
            // The inner block drops the lock before the first state is sent below. A new listener
            // gets that state at once, since soffice has nothing else to draw the command from
            // until the next refresh.
            std::lock_guard<std::mutex> guard(sListenersLock);
            sListeners.push_back({listener, url, uno::Reference<frame::XFrame>(mFrame)});
        }
        listener->statusChanged(StateEvent(url, ModelOfFrame(mFrame), static_cast<frame::XDispatch*>(this)));
    }
    void SAL_CALL removeStatusListener(const uno::Reference<frame::XStatusListener>& listener,
                                       const util::URL& url) override
    {
        std::lock_guard<std::mutex> guard(sListenersLock);
        // Listener and URL must both match, as one listener may watch several commands; a pair
        // registered twice is removed entirely.
        std::erase_if(sListeners,
                      [&](const SListener& l) { return l.listener == listener && l.url.Complete == url.Complete; });
    }
    rtl::OUString SAL_CALL getImplementationName() override
    {
        return "com.corvanta.FontManagement.LO74.ProtocolHandler";
    }
    sal_Bool SAL_CALL supportsService(const rtl::OUString& name) override { return cppu::supportsService(this, name); }
    uno::Sequence<rtl::OUString> SAL_CALL getSupportedServiceNames() override
    {
        return OneName("com.sun.star.frame.ProtocolHandler");
    }

private:
    // Weak, because a menu or toolbar may hold this dispatch object for longer than the frame
    // lives.
    uno::WeakReference<frame::XFrame> mFrame;
};

// The library submenu: filled from the builder's entries each time it opens.
class LibraryMenuController : public cppu::WeakImplHelper4<frame::XPopupMenuController, awt::XMenuListener,
                                                           lang::XInitialization, lang::XServiceInfo>
{
public:
    void SAL_CALL initialize(const uno::Sequence<uno::Any>& arguments) override
    {
        for (const uno::Any& argument : arguments)
        {
            beans::PropertyValue property;
            beans::NamedValue named;
            uno::Any value;
            rtl::OUString name;
            // Both PropertyValue and NamedValue are accepted as carriers of a named argument. An
            // argument of another type leaves the name empty and is skipped.
            if (argument >>= property)
                name = property.Name, value = property.Value;
            else if (argument >>= named)
                name = named.Name, value = named.Value;
            if (name == "Frame")
                mFrame = uno::Reference<frame::XFrame>(value, uno::UNO_QUERY);
        }
    }
    void SAL_CALL setPopupMenu(const uno::Reference<awt::XPopupMenu>& popup) override
    {
        // The old popup must let go of this listener first, or it would go on triggering Fill for
        // a menu that is no longer the current one.
        if (mPopup.is())
            mPopup->removeMenuListener(this);
        mPopup = popup;
        if (mPopup.is())
        {
            mPopup->addMenuListener(this);
            // Filled at once as well as on each opening, so the popup has its items before it is
            // first shown.
            Fill();
        }
    }
    void SAL_CALL updatePopupMenu() override { Fill(); }
    void SAL_CALL itemHighlighted(const awt::MenuEvent&) override {}
    void SAL_CALL itemSelected(const awt::MenuEvent& event) override
    {
        LOCoreEntry entry;
        // Undoes the numbering of Fill: the entry whose action is the first workgroup action + 4
        // has item id 5, and 5 - 1 leads back to first + 4.
        TressoryActionComponent::DoAction(kTressoryFirstWorkgroupActionID + event.MenuId - 1, ModelOfFrame(mFrame));
    }
    void SAL_CALL itemActivated(const awt::MenuEvent&) override { Fill(); }
    void SAL_CALL itemDeactivated(const awt::MenuEvent&) override {}
    // From here on Fill returns early instead of calling a popup that has been disposed.
    void SAL_CALL disposing(const lang::EventObject&) override { mPopup.clear(); }
    rtl::OUString SAL_CALL getImplementationName() override { return "com.corvanta.FontManagement.LO74.LibraryMenu"; }
    sal_Bool SAL_CALL supportsService(const rtl::OUString& name) override { return cppu::supportsService(this, name); }
    uno::Sequence<rtl::OUString> SAL_CALL getSupportedServiceNames() override
    {
        return OneName("com.sun.star.frame.PopupMenuController");
    }

private:
    // Menu ids are 16-bit: entry n (from 0) is item n + 1.
    void Fill()
    {
        if (!mPopup.is())
            return;
        LOCoreEntry entry;
        // Entries are inserted at fixed positions, which fit only a popup emptied beforehand.
        mPopup->clear();
        const AutoActivationMenus& menus = AutoActivationMenus::GetAutoActivationMenus();
        const uno::Reference<frame::XModel> model = ModelOfFrame(mFrame);
        for (const SWorkgroupMenuEntry& entry : menus.GetWorkgroupEntries())
        {
            // Entry positions count from 1 and popup positions from 0: position 3 goes in at 2.
            const sal_Int16 position = static_cast<sal_Int16>(entry.position - 1);
            if (entry.separator)
            {
                mPopup->insertSeparator(position);
                continue;
            }
            const sal_Int16 id = static_cast<sal_Int16>(entry.actionID - kTressoryFirstWorkgroupActionID + 1);
            // An entry with libraryID -2 carries a text key in its title; other entries carry a
            // title that is shown as it stands. If the key has no text, the key itself is shown.
            const std::string title =
                entry.libraryID == -2 ? AutoActivationMenus::LocalizedText(entry.title.c_str()) : entry.title;
            mPopup->insertItem(id, FromUtf8(title.empty() ? entry.title : title), awt::MenuItemStyle::CHECKABLE,
                               position);
            // Enabling and checking go by item id, so they must follow insertItem.
            const SActionState state = TressoryActionComponent::UpdateActionState(entry.actionID, model);
            mPopup->enableItem(id, (state.state & kActionStateEnabled) != 0);
            mPopup->checkItem(id, (state.state & kActionStateSelected) != 0);
        }
    }

    uno::WeakReference<frame::XFrame> mFrame;
    uno::Reference<awt::XPopupMenu> mPopup;
};
}  // namespace

uno::Reference<uno::XInterface> CreateProtocolHandler(const uno::Reference<uno::XComponentContext>&)
{
    // The class reaches XInterface through several bases; going through OWeakObject picks one of
    // them and makes the conversion unambiguous.
    return static_cast<cppu::OWeakObject*>(new ProtocolHandler());
}

uno::Reference<uno::XInterface> CreateLibraryMenuController(const uno::Reference<uno::XComponentContext>&)
{
    return static_cast<cppu::OWeakObject*>(new LibraryMenuController());
}

void RefreshCommandStates()
{
    std::vector<SListener> listeners;
    {
        // Working on a copy leaves the lock free during the callbacks, and lets listeners register
        // or leave without disturbing the loop.
        std::lock_guard<std::mutex> guard(sListenersLock);
        listeners = sListeners;
    }
    for (const SListener& l : listeners)
    {
        // One listener's UNO exception, such as that of a disposed menu, must not keep the others
        // from their new state.
        try
        {
            l.listener->statusChanged(StateEvent(l.url, ModelOfFrame(l.frame), nullptr));
        }
        catch (const uno::Exception&)
        {
        }
    }
}
