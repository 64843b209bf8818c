// The UNO component: the job soffice runs on OnStartApp and OnCloseApp, and
// the factories of the job, the protocol handler and the library submenu's
// controller.

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/implementationentry.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <uno/lbnames.h>

#include "LOAdapter.h"
#include "LOEarlyDetection.h"
#include "LOMenus.h"
#include "PluginTraceLog.h"

using namespace css;

namespace
{
// Makes this library's UNO objects for soffice and turns its application events into calls on the
// adapter. The loader passes an implementation name to component_getFactory, which looks it up in
// kEntries and returns a factory built on that row's create function. A job made this way holds no
// state but its component context: execute digs the event name out of its arguments and starts or
// stops the LOAdapter singleton, so separate job instances act on the same adapter.
const char* const kJobName = "com.corvanta.FontManagement.LO74.Job";
const char* const kProtocolHandlerName = "com.corvanta.FontManagement.LO74.ProtocolHandler";
const char* const kLibraryMenuName = "com.corvanta.FontManagement.LO74.LibraryMenu";

// The event that started a job: "EventName" of its "Environment" argument.
uno::Sequence<rtl::OUString> OneName(const char* name)
{
    uno::Sequence<rtl::OUString> names(1);
    names.getArray()[0] = rtl::OUString::createFromAscii(name);
    return names;
}

// Walks two levels: the outer list for "Environment", then the list inside it for "EventName".
// With Environment = {EventName: "OnStartApp"} it returns "OnStartApp"; where either level is
// missing the result is empty, which execute matches to no event.
rtl::OUString EventNameOf(const uno::Sequence<beans::NamedValue>& arguments)
{
    for (const beans::NamedValue& argument : arguments)
    {
        if (argument.Name != "Environment")
            continue;
        uno::Sequence<beans::NamedValue> environment;
        // A value of another type leaves the sequence empty, so the inner loop is simply skipped.
        argument.Value >>= environment;
        for (const beans::NamedValue& value : environment)
            if (value.Name == "EventName")
            {
                rtl::OUString name;
                value.Value >>= name;
                return name;
            }
    }
    return rtl::OUString();
}

// The helper base supplies reference counting and interface queries, so the job lives as long as a
// UNO reference holds it.
class AdapterJob : public cppu::WeakImplHelper2<task::XJob, lang::XServiceInfo>
{
public:
    explicit AdapterJob(const uno::Reference<uno::XComponentContext>& context) : mContext(context) {}

    uno::Any SAL_CALL execute(const uno::Sequence<beans::NamedValue>& arguments) override
    {
        const rtl::OUString event = EventNameOf(arguments);
        // The UTF-8 temporary lasts until the end of this full expression, so its pointer is good
        // for the call but must not be kept.
        OutputIndentedAndFormattedString(0, "AdapterJob::execute(%s)", event.toUtf8().getStr());
        if (event == "OnStartApp")
            LOAdapter::Get().Start(mContext);
        else if (event == "OnCloseApp")
            LOAdapter::Get().Stop();
        // Any other event also ends here, with nothing done and a void result.
        return uno::Any();
    }
    rtl::OUString SAL_CALL getImplementationName() override { return rtl::OUString::createFromAscii(kJobName); }
    // Answers from getSupportedServiceNames, so the two cannot disagree.
    sal_Bool SAL_CALL supportsService(const rtl::OUString& name) override { return cppu::supportsService(this, name); }
    uno::Sequence<rtl::OUString> SAL_CALL getSupportedServiceNames() override { return OneName(kJobName); }

private:
    uno::Reference<uno::XComponentContext> mContext;
};

uno::Reference<uno::XInterface> SAL_CALL CreateJob(const uno::Reference<uno::XComponentContext>& context)
{
    // XInterface is reached through both XJob and XServiceInfo; going by OWeakObject picks one
    // base and avoids an ambiguous conversion. The returned reference takes the first count on the
    // new object.
    return static_cast<cppu::OWeakObject*>(new AdapterJob(context));
}

uno::Reference<uno::XInterface> SAL_CALL
CreateProtocolHandlerEntry(const uno::Reference<uno::XComponentContext>& context)
{
    return CreateProtocolHandler(context);
}

uno::Reference<uno::XInterface> SAL_CALL CreateLibraryMenuEntry(const uno::Reference<uno::XComponentContext>& context)
{
    return CreateLibraryMenuController(context);
}

rtl::OUString SAL_CALL JobName()
{
    return rtl::OUString::createFromAscii(kJobName);
}
uno::Sequence<rtl::OUString> SAL_CALL JobServices()
{
    return OneName(kJobName);
}
rtl::OUString SAL_CALL ProtocolHandlerName()
{
    return rtl::OUString::createFromAscii(kProtocolHandlerName);
}
uno::Sequence<rtl::OUString> SAL_CALL ProtocolHandlerServices()
{
    // Unlike the job, whose service is its own implementation name, this names a service soffice
    // defines, as the menu controller and the type detection do.
    return OneName("com.sun.star.frame.ProtocolHandler");
}
rtl::OUString SAL_CALL LibraryMenuName()
{
    return rtl::OUString::createFromAscii(kLibraryMenuName);
}
uno::Sequence<rtl::OUString> SAL_CALL LibraryMenuServices()
{
    return OneName("com.sun.star.frame.PopupMenuController");
}

rtl::OUString SAL_CALL EarlyDetectionName()
{
    return rtl::OUString::createFromAscii(LOEarlyDetection::kImplementationName);
}
uno::Sequence<rtl::OUString> SAL_CALL EarlyDetectionServices()
{
    return OneName("com.sun.star.document.ExtendedTypeDetection");
}
uno::Reference<uno::XInterface> SAL_CALL CreateEarlyDetection(const uno::Reference<uno::XComponentContext>& context)
{
    return LOEarlyDetection::Create(context);
}

// Each row keeps a create function with its own name and services functions. The lookup goes from
// the top and stops at the null row, so new rows belong above it; asking for kLibraryMenuName
// passes two rows and matches the third.
const cppu::ImplementationEntry kEntries[] = {
    {CreateJob, JobName, JobServices, cppu::createSingleComponentFactory, nullptr, 0},
    {CreateProtocolHandlerEntry, ProtocolHandlerName, ProtocolHandlerServices, cppu::createSingleComponentFactory,
     nullptr, 0},
    {CreateLibraryMenuEntry, LibraryMenuName, LibraryMenuServices, cppu::createSingleComponentFactory, nullptr, 0},
    {CreateEarlyDetection, EarlyDetectionName, EarlyDetectionServices, cppu::createSingleComponentFactory, nullptr,
     0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
}  // namespace

// The loader finds this by its unmangled symbol name, hence extern "C" and the export. A name that
// matches no row yields null.
extern "C" SAL_DLLPUBLIC_EXPORT void* SAL_CALL component_getFactory(const char* implementationName,
                                                                    void* serviceManager, void* registryKey)
{
    return cppu::component_getFactoryHelper(implementationName, serviceManager, registryKey, kEntries);
}

extern "C" SAL_DLLPUBLIC_EXPORT void SAL_CALL component_getImplementationEnvironment(const char** environmentTypeName,
                                                                                     uno_Environment**)
{
    *environmentTypeName = CPPU_CURRENT_LANGUAGE_BINDING_NAME;
}
