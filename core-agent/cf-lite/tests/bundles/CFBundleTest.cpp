// File URLs and bundles: folders with an Info.plist and the shared object it
// names, found by identifier, by function name and among the process's
// loaded modules.
#include "CFLiteTestRef.h"
#include "CoreFoundationLiteBundles.h"
#include "FmTestSandbox.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Null references become a visible marker, because building a std::string from a null pointer is
// undefined. The text is copied, so the result may outlive s.
std::string Text(CFStringRef s)
{
    if (s == nullptr)
        return "{null}";
    const char* text = CFStringGetCStringPtr(s, kCFStringEncodingUTF8);
    return text != nullptr ? text : "{no utf8}";
}

// The values go into the XML unescaped, so callers must pass text without markup characters. An
// empty executable leaves its key out altogether.
std::string InfoPlist(const std::string& identifier, const std::string& executable)
{
    std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>CFBundleIdentifier</key><string>" +
        identifier +
        "</string>\n"
        "<key>CFBundleShortVersionString</key><string>2.5</string>\n"
        "<key>HostApp</key><string>TestHost</string>\n";
    if (!executable.empty())
        plist += "<key>CFBundleExecutable</key><string>" + executable + "</string>\n";
    return plist + "</dict>\n</plist>\n";
}

// A bundle folder with the test module (copied) as its executable.
std::string MakeBundle(const std::string& identifier, const std::string& executable = "libtest.so",
                       bool copyModule = true)
{
    const std::string folder = FmTestMakeTempFolder("bundle") + "/Test.bundle";
    std::string command = "mkdir -p '" + folder + "'";
    // Without the copy the list can still name an executable, which lets a test leave that file
    // missing or put its own in place.
    if (copyModule)
        command += " && cp '" FM_CFLITE_TEST_BUNDLE_MODULE "' '" + folder + "/" + executable + "'";
    EXPECT_EQ(0, system(command.c_str()));
    std::ofstream(folder + "/Info.plist") << InfoPlist(identifier, executable);
    return folder;
}

// The last argument marks the path as a folder without looking at the disk, so this also makes
// URLs for folders that do not exist.
CFRef<CFURLRef> FolderURL(const std::string& path)
{
    auto text = MakeString(path.c_str());
    return CFRef<CFURLRef>(CFURLCreateWithFileSystemPath(nullptr, text.get(), kCFURLPOSIXPathStyle, true));
}

// The rows cover trailing slashes, the root, escaping and relative paths. A folder's URL ends in
// one slash however many the path had, while its POSIX path has none except for the root. A space
// becomes %20, a percent sign %25, and the two UTF-8 bytes of the accented letter %C3%A9; the way
// back must undo all of this.
TEST(CFURL, FilePathsBecomeAbsoluteFileURLs)
{
    char cwd[4096];
    // The relative row is expected to resolve against this directory, whose text is put into the
    // expected URL as it stands.
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    const struct
    {
        const char* path;
        bool folder;
        std::string text;
        std::string posix;
    } cases[] = {
        {"/usr/lib", true, "file:///usr/lib/", "/usr/lib"},
        {"/usr/lib///", true, "file:///usr/lib/", "/usr/lib"},
        {"/etc/hosts", false, "file:///etc/hosts", "/etc/hosts"},
        {"/", true, "file:///", "/"},
        {"/a b/%c\xc3\xa9", false, "file:///a%20b/%25c%C3%A9", "/a b/%c\xc3\xa9"},
        {"rel/x", false, std::string("file://") + cwd + "/rel/x", std::string(cwd) + "/rel/x"},
    };
    for (const auto& c : cases)
    {
        auto path = MakeString(c.path);
        CFRef<CFURLRef> url(CFURLCreateWithFileSystemPath(nullptr, path.get(), kCFURLPOSIXPathStyle, c.folder));
        ASSERT_TRUE(url) << c.path;
        EXPECT_EQ(c.text, Text(CFURLGetString(url.get()))) << c.path;
        CFRef<CFStringRef> posix(CFURLCopyFileSystemPath(url.get(), kCFURLPOSIXPathStyle));
        EXPECT_EQ(c.posix, Text(posix.get())) << c.path;
        EXPECT_EQ(c.folder, CFURLHasDirectoryPath(url.get()) != 0);
        // Four bytes hold a path of at most three and its NUL, hence the strict comparison. Of
        // these rows only "/" fits; the others must report failure rather than a shortened path.
        UInt8 small[4];
        EXPECT_EQ(c.posix.size() < sizeof(small),
                  CFURLGetFileSystemRepresentation(url.get(), true, small, sizeof(small)) != 0);
    }
    auto empty = MakeString("");
    EXPECT_EQ(nullptr, CFURLCreateWithFileSystemPath(nullptr, empty.get(), kCFURLPOSIXPathStyle, true));
}

TEST(CFBundle, OpensTheExecutableAndFindsItsFunctions)
{
    const std::string folder = MakeBundle("com.corvanta.test.opens");
    auto url = FolderURL(folder);
    // The reference is kept in a plain pointer on purpose of the count below: this call and the
    // second create each give one, and the single release leaves one, so bundle stays valid to the
    // end of the test.
    CFBundleRef bundle = CFBundleCreate(nullptr, url.get());
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(CFBundleGetTypeID(), CFGetTypeID(bundle));
    EXPECT_EQ("com.corvanta.test.opens", Text(CFBundleGetIdentifier(bundle)));
    EXPECT_EQ("2.5", Text(static_cast<CFStringRef>(
                         CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleShortVersionString")))));
    // The lookup gives an untyped pointer, so the signature written here must match that of the
    // function in the test module.
    auto answer =
        reinterpret_cast<int (*)(void)>(CFBundleGetFunctionPointerForName(bundle, CFSTR("CFLiteTestBundleAnswer")));
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(42, answer());
    EXPECT_EQ(nullptr, CFBundleGetFunctionPointerForName(bundle, CFSTR("NoSuchFunction")));

    // One folder, one bundle, whatever path names it; kept after a release.
    auto again = FolderURL(folder + "/../Test.bundle/");
    // The path goes out of the folder and back in with a trailing slash, yet the same pointer must
    // come back.
    EXPECT_EQ(bundle, CFBundleCreate(nullptr, again.get()));
    CFRelease(bundle);
    EXPECT_EQ(bundle, CFBundleGetBundleWithIdentifier(CFSTR("com.corvanta.test.opens")));

    // Copy functions hand over a reference, so their results are wrapped, unlike the identifier
    // and the list value read above, which are borrowed.
    CFRef<CFURLRef> frameworks(CFBundleCopyPrivateFrameworksURL(bundle));
    CFRef<CFURLRef> executable(CFBundleCopyExecutableURL(bundle));
    char real[4096];
    // The bundle gives its URLs from the resolved path. Comparing with folder itself would fail
    // wherever the temporary folder is reached through a symbolic link.
    ASSERT_NE(nullptr, realpath(folder.c_str(), real));
    // No Frameworks folder was made here, so the URL is expected whether or not the folder exists.
    EXPECT_EQ("file://" + std::string(real) + "/Frameworks/", Text(CFURLGetString(frameworks.get())));
    EXPECT_EQ("file://" + std::string(real) + "/libtest.so", Text(CFURLGetString(executable.get())));
}

// The lambdas run while the table is being built, so each folder is complete before the loop opens
// the first one.
TEST(CFBundle, RefusesFoldersThatAreNoBundles)
{
    const struct
    {
        const char* name;
        std::string folder;
    } cases[] = {
        {"no Info.plist", FmTestMakeTempFolder("empty")},
        {"executable missing", MakeBundle("com.corvanta.test.missing", "libgone.so", false)},
        {"executable not a library",
         []
         {
             // The module is not copied, so the text written next is the file's entire content:
             // the named executable exists but cannot be loaded.
             const std::string folder = MakeBundle("com.corvanta.test.text", "libtext.so", false);
             std::ofstream(folder + "/libtext.so") << "not an ELF file";
             return folder;
         }()},
        {"Info.plist not a dictionary",
         []
         {
             const std::string folder = FmTestMakeTempFolder("array");
             std::ofstream(folder + "/Info.plist") << "<plist version=\"1.0\"><array/></plist>";
             return folder;
         }()},
        {"no folder", "/nonexistent/Some.framework"},
    };
    for (const auto& c : cases)
    {
        auto url = FolderURL(c.folder);
        EXPECT_EQ(nullptr, CFBundleCreate(nullptr, url.get())) << c.name;
    }
    // A refused folder must also leave nothing behind that a later lookup by identifier could
    // find.
    EXPECT_EQ(nullptr, CFBundleGetBundleWithIdentifier(CFSTR("com.corvanta.test.missing")));
}

// A list that names no executable still makes a bundle, unlike one that names a missing file,
// which the test above expects to be refused. Lookups then answer null instead of failing.
TEST(CFBundle, ABundleWithoutExecutableHasNoFunctions)
{
    const std::string folder = MakeBundle("com.corvanta.test.noexec", "", false);
    auto url = FolderURL(folder);
    CFBundleRef bundle = CFBundleCreate(nullptr, url.get());
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(nullptr, CFBundleGetFunctionPointerForName(bundle, CFSTR("CFLiteTestBundleAnswer")));
    EXPECT_EQ(nullptr, CFBundleCopyExecutableURL(bundle));
}

TEST(CFBundle, AModuleLoadedFromABundleFolderIsOneOfTheProcesssBundles)
{
    const std::string folder = MakeBundle("com.corvanta.test.loaded");
    // RTLD_LOCAL keeps the module's symbols out of the global scope, so the function has to be
    // looked up in this module itself.
    void* handle = dlopen((folder + "/libtest.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, handle) << dlerror();
    // Loaded, not created: the direct lookup does not know it yet.
    EXPECT_EQ(nullptr, CFBundleGetBundleWithIdentifier(CFSTR("com.corvanta.test.loaded")));
    // The array is borrowed and therefore not released. Listing the bundles is also what makes the
    // loaded module known, so the lookup expected to fail must stay before this call and the one
    // expected to succeed after it.
    CFArrayRef all = CFBundleGetAllBundles();
    CFBundleRef found = nullptr;
    for (CFIndex i = 0; i < CFArrayGetCount(all); ++i)
    {
        auto bundle = static_cast<CFBundleRef>(const_cast<void*>(CFArrayGetValueAtIndex(all, i)));
        CFStringRef identifier = CFBundleGetIdentifier(bundle);
        // The process may have other bundles, some without an identifier, so the loop searches by
        // identifier instead of relying on a position or a count.
        if (identifier != nullptr && Text(identifier) == "com.corvanta.test.loaded")
            found = bundle;
    }
    ASSERT_NE(nullptr, found);
    auto answer =
        reinterpret_cast<int (*)(void)>(CFBundleGetFunctionPointerForName(found, CFSTR("CFLiteTestBundleAnswer")));
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(42, answer());
    EXPECT_EQ(found, CFBundleGetBundleWithIdentifier(CFSTR("com.corvanta.test.loaded")));
}

// A host program whose file is replaced or removed while it runs (an
// upgrade) still finds its own bundle: the kernel then names its file
// "<path> (deleted)".
TEST(CFBundle, AHostWhoseProgramFileWasReplacedStillFindsItsBundle)
{
    enum EChange
    {
        kUnchanged,
        kReplaced,
        kRemoved,
    };
    const std::pair<const char*, EChange> cases[] = {
        {"unchanged", kUnchanged}, {"replaced", kReplaced}, {"removed", kRemoved}};
    for (const auto& [what, change] : cases)
    {
        SCOPED_TRACE(what);
        // The list names "host" but the module is not copied; the host program is put there under
        // that name instead.
        const std::string folder = MakeBundle("com.corvanta.test.host", "host", false);
        const std::string program = folder + "/host";
        std::filesystem::copy_file(FM_CFLITE_TEST_BUNDLE_HOST, program);
        int input[2];
        int output[2];
        // Close-on-exec keeps the parent's pipe ends out of the host. The two dup2 actions below
        // make descriptors 0 and 1 without that flag, so those alone stay open in it.
        ASSERT_EQ(0, ::pipe2(input, O_CLOEXEC));
        ASSERT_EQ(0, ::pipe2(output, O_CLOEXEC));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        // The parent then closes its copies of the host's ends. If it kept output[1] open, the
        // read loop below would never see the end of the output.
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        ASSERT_EQ(0, spawned);
        // The host waits for its line, so its file is changed while it runs.
        if (change == kReplaced)
        {
            // The copy is made under another name and renamed over the old one, so the running
            // program keeps its old file while the path leads to a new one. Writing into the file
            // directly would be refused on Linux as long as it runs.
            std::filesystem::copy_file(FM_CFLITE_TEST_BUNDLE_HOST, program + ".new");
            std::filesystem::rename(program + ".new", program);
        }
        else if (change == kRemoved)
            std::filesystem::remove(program);
        // The newline ends the host's wait in fgets, so it lists its bundles only after the change
        // above.
        EXPECT_EQ(1, ::write(input[1], "\n", 1));
        ::close(input[1]);
        std::string printed;
        char buffer[256];
        ssize_t n = 0;
        // The output is read to its end before waiting for the process; in the other order a host
        // blocked on a full pipe would never exit.
        while ((n = ::read(output[0], buffer, sizeof buffer)) > 0)
            printed.append(buffer, static_cast<size_t>(n));
        ::close(output[0]);
        int status = 0;
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The host prints one identifier a line and may list several, so the text is searched,
        // with the newline marking the end of the identifier.
        EXPECT_NE(std::string::npos, printed.find("com.corvanta.test.host\n")) << printed;
    }
}

// A key found in the table gives its text, a missing key the fallback, and a missing key with a
// null fallback the key itself. The last row also has a null fallback but expects null, which
// shows that a table name leading out of the folder is refused and not treated as a plain miss.
TEST(CFBundle, StringTablesGiveTheirTextOrTheFallback)
{
    const std::string folder = MakeBundle("com.corvanta.test.strings", "", false);
    // The table is looked for under Resources, which MakeBundle does not create.
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "/Resources'").c_str()));
    std::ofstream(folder + "/Resources/NonLocalized.strings")
        << "<plist version=\"1.0\"><dict><key>Greeting</key><string>Hello</string></dict></plist>";
    auto url = FolderURL(folder);
    CFBundleRef bundle = CFBundleCreate(nullptr, url.get());
    ASSERT_NE(nullptr, bundle);
    const struct
    {
        CFStringRef key;
        CFStringRef value;
        CFStringRef table;
        const char* text;
    } cases[] = {
        {CFSTR("Greeting"), CFSTR("fallback"), CFSTR("NonLocalized"), "Hello"},
        {CFSTR("Other"), CFSTR("fallback"), CFSTR("NonLocalized"), "fallback"},
        {CFSTR("Other"), nullptr, CFSTR("NonLocalized"), "Other"},
        {CFSTR("Greeting"), CFSTR(""), nullptr, "Greeting"},
        {CFSTR("Greeting"), nullptr, CFSTR("../NonLocalized"), "{null}"},
    };
    for (const auto& c : cases)
    {
        CFRef<CFStringRef> text(CFBundleCopyLocalizedString(bundle, c.key, c.value, c.table));
        EXPECT_EQ(c.text, Text(text.get())) << Text(c.key);
    }
}

}  // namespace
