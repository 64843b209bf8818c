// What the extension opens of a document's file itself, in a UNO context
// bootstrapped from soffice's own installation: a package's zip only for a
// file URL naming a regular file, each other file and URL refused at once,
// a FIFO without opening it (its open would wait for a writer).

#include <gtest/gtest.h>

#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "FmScopedEnv.h"
#include "FmTestSandbox.h"
#include "LODocumentPackage.h"

using namespace css;

namespace
{
const char kFundamentals[] = "/usr/lib/libreoffice/program/fundamentalrc";

rtl::OUString UrlOf(const std::string& path)
{
    rtl::OUString url;
    (void)osl::FileBase::getFileURLFromSystemPath(rtl::OUString::createFromAscii(path.c_str()), url);
    return url;
}

TEST(LODocumentPackageTest, OnlyAFileUrlNamingARegularFileIsOpenedAndEveryOtherIsRefusedWithoutWaiting)
{
    if (access(kFundamentals, R_OK) != 0)
        GTEST_SKIP() << kFundamentals << " is missing";
    // The UNO context a soffice of this installation has.
    const FmScopedEnv bootstrap("URE_BOOTSTRAP", std::string("vnd.sun.star.pathname:") + kFundamentals);
    const uno::Reference<uno::XComponentContext> context = cppu::defaultBootstrap_InitialComponentContext();
    ASSERT_TRUE(context.is());
    const std::string folder = FmTestMakeTempFolder("package");
    const std::string fifo = folder + "/pipe.odt";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const struct
    {
        const char* what;
        rtl::OUString url;
        bool opened;
    } kCases[] = {
        {"a package, the extension's own", UrlOf(FM_LO74_OXT), true},
        {"a FIFO", UrlOf(fifo), false},
        {"a folder", UrlOf(folder), false},
        {"a missing file", UrlOf(folder + "/missing.odt"), false},
        // Nothing listens there: a fetch would fail slowly or not at all.
        {"a remote document", "http://192.0.2.1/deck.pptx", false},
        {"soffice's stream", "private:stream", false},
        {"no URL", "", false},
    };
    for (const auto& c : kCases)
    {
        auto opening = std::async(std::launch::async,
                                  [&]() -> std::string
                                  {
                                      try
                                      {
                                          return LODocumentPackage::Open(context, c.url).is() ? "opened" : "refused";
                                      }
                                      catch (const uno::Exception& e)
                                      {
                                          return "threw " + std::string(e.Message.toUtf8().getStr());
                                      }
                                  });
        if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        {
            // A writer lets a reader waiting on the FIFO go.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            ADD_FAILURE() << c.what << ": the open waited";
        }
        EXPECT_EQ(c.opened ? "opened" : "refused", opening.get()) << c.what;
    }
}
}  // namespace
