#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "GErrorInfo.h"
#include "GGenericQuilloTaskProxy.h"
#include "GProgressInfo.h"

namespace
{
// The events come from another thread, as the link's handler thread sends them.
TEST(GGenericQuilloTaskProxyTest, PrintsEventsFromAnotherThreadAndSignalsTheEnd)
{
    std::ostringstream out;
    GGenericQuilloTaskProxy printer("Archive started", "Archive finished", "Archive error", out,
                                    {{"Task_Packing", "Packing the files"}});
    std::thread reporter([&] {
        printer.HandleTaskStarted();
        GProgressInfo progress;
        progress.SetTitle("Copying & packing");
        progress.SetValue(2);
        progress.SetMaximum(5);
        printer.HandleProgressNotification(progress);
        printer.HandleProgressNotification(GProgressInfo());
        // A key of the task's own prints as its words; a step of no known
        // count without one.
        GProgressInfo keyed;
        keyed.SetMessage("Task_Packing");
        keyed.SetValue(3);
        printer.HandleProgressNotification(keyed);
        keyed.SetMessage("Task_Unknown");
        printer.HandleProgressNotification(keyed);
        GErrorInfo error;
        error.SetErrorCode("fault.error.GFile::kOpenFailed");
        printer.HandleError(error);
        GErrorInfo finished;
        finished.SetErrorCode("success.ok");
        printer.HandleTaskFinished(finished);
    });
    EXPECT_EQ(0u, printer.WaitUntilFinished());
    reporter.join();
    EXPECT_TRUE(printer.mErrorOccurred);
    EXPECT_EQ("Archive started\n"
              "Copying & packing -  - 2 of 5\n"
              " -  - 0\n"
              " - Packing the files - 3\n"
              " - Task_Unknown - 3\n"
              "Archive error\n"
              "Error code = fault.error.GFile::kOpenFailed\nError description = \nError data = \n\n"
              "Archive finished\n"
              "Error code = success.ok\nError description = \nError data = \n\n",
              out.str());
}
} // namespace
