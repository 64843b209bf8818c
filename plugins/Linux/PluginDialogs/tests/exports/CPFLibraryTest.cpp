// The library as a host plug-in meets it: a copy of its bundle folder, opened
// with dlopen and bound by name, with the scripted dialog program beside it
// under the dialog program's name (or no program at all).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "CorvantaPlugins.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"

namespace
{
// Turns a string into something the checks can compare and print: null gives "{null}" and never
// reaches CFStringGetCString, and a text that does not fit the 4096 bytes with its terminator
// gives "{unreadable}".
std::string Text(CFStringRef text)
{
    if (text == nullptr)
        return "{null}";
    char buffer[4096];
    return CFStringGetCString(text, buffer, sizeof(buffer), kCFStringEncodingUTF8) ? buffer : "{unreadable}";
}

// The caller owns the new string and releases it.
CFStringRef S(const char* text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// Whether the copied bundle has a dialog program; without one a test reaches what the library does
// when no dialog can be shown.
enum EProgram
{
    kScripted,
    kNoProgram
};

// One private copy of the bundle, opened; its own state, whatever the other
// tests of the process did.
class CPFLibrary
{
public:
    // Copies the bundle into a new temporary folder, puts the scripted program there or removes
    // the program, and opens the copy. dlopen hands out the same instance for a file it has
    // already loaded, so a separate file is what gives each object fresh library globals.
    explicit CPFLibrary(EProgram program = kScripted)
    {
        const std::string library = FM_PLUGINS_LIBRARY_PATH;
        const std::string bundle = library.substr(0, library.rfind('/'));
        mFolder = FmTestMakeTempFolder("cpf") + "/CorvantaPlugins.framework";
        std::string command = "cp -r '" + bundle + "' '" + mFolder + "'";
        if (program == kScripted)
            command += " && cp '" FM_PLUGINS_SCRIPTED_UI_PATH "' '" + mFolder + "/CorvantaPluginsUI'";
        else
            command += " && rm -f '" + mFolder + "/CorvantaPluginsUI'";
        EXPECT_EQ(0, system(command.c_str()));
        // RTLD_NOW reports an unresolved symbol here rather than at its first call, and RTLD_LOCAL
        // keeps the equally named symbols of several open copies from being bound to each other.
        mHandle = dlopen((mFolder + "/libCorvantaPlugins.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(nullptr, mHandle) << dlerror();
        mScript = mFolder + "/../script";
        mLog = mFolder + "/../requests";
        // The scripted program is a child process and finds both files through the environment.
        // Constructing another CPFLibrary redirects the variables, so programs started afterwards
        // use the script and log of the newest object.
        setenv("CPF_SCRIPTED_UI_SCRIPT", mScript.c_str(), 1);
        setenv("CPF_SCRIPTED_UI_LOG", mLog.c_str(), 1);
    }

    // Looks a symbol up by name and returns a pointer to F. For a function type the result is
    // called directly; for an exported variable it is the variable's address, so the caller
    // dereferences it, as in *Bind<CFStringRef>("kProductFamily"). dlsym knows no types: F has to
    // match the library's own declaration, or the call or read goes wrong without an error here.
    template <class F>
    F* Bind(const char* name)
    {
        void* symbol = dlsym(mHandle, name);
        EXPECT_NE(nullptr, symbol) << name;
        return reinterpret_cast<F*>(symbol);
    }

    // headless: "HostIsHeadless" 1, as the core writes its flags.
    int Initialize(const char* hostApp, const char* version = "3.0", bool headless = false)
    {
        CFMutableDictionaryRef init = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                &kCFTypeDictionaryValueCallBacks);
        // A null argument leaves its key out of the dictionary, which is how the tests make an
        // incomplete initialisation.
        if (hostApp != nullptr)
            Set(init, "HostApp", hostApp);
        if (version != nullptr)
            Set(init, "PluginVersion", version);
        if (headless)
        {
            const SInt64 one = 1;
            CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &one);
            CFDictionarySetValue(init, CFSTR("HostIsHeadless"), number);
            CFRelease(number);
        }
        // The tests expect 0 for a first, complete initialisation and 1 for an incomplete or
        // repeated one.
        const int result = Bind<int(CFDictionaryRef)>("CPFInitializeFramework")(init);
        CFRelease(init);
        return result;
    }

    // Replaces the whole script, so the lines of an earlier call are gone. The scripted program
    // opens the file anew for each request, and a new script therefore works on a program that is
    // already running.
    void Script(const std::string& lines) { std::ofstream(mScript) << lines; }
    // The requests with the layout between tags taken out.
    std::string CompactRequests() const
    {
        std::string compact;
        for (const char c : Requests())
        {
            // Drops white space as long as the last kept character is '>', so a line break and the
            // tabs after it go together. A key and its value on two lines become
            // "<key>RMF5</key><integer>1000</integer>", while the blanks inside "Photoshop CC
            // 2016" stay. A text that begins with white space would lose it.
            if ((c == '\n' || c == '\t' || c == ' ') && !compact.empty() && compact.back() == '>')
                continue;
            compact += c;
        }
        return compact;
    }
    // A file beside the script, for its "answer" word.
    std::string WriteFile(const std::string& name, const std::string& text) const
    {
        const std::string path = mFolder + "/../" + name;
        std::ofstream(path) << text;
        return path;
    }
    // Returns what has been logged so far. A log that does not exist yet reads as an empty string,
    // so a test can poll this before the program has started.
    std::string Requests() const
    {
        std::ifstream in(mLog);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    static void Set(CFMutableDictionaryRef dictionary, const char* key, const char* text)
    {
        CFStringRef name = S(key);
        CFStringRef value = S(text);
        CFDictionarySetValue(dictionary, name, value);
        CFRelease(value);
        CFRelease(name);
    }

    std::string mFolder, mScript, mLog;
    void* mHandle = nullptr;
};
}  // namespace

// The version check is an exact comparison: "1.0" passes, while "1.00", "1.0 " with a blank, "1",
// an empty string and null do not. The second half initialises twice and checks that the first
// host stays in force.
TEST(CPFLibrary, VersionCheckAndOneInitialisation)
{
    CPFLibrary library;
    auto compatible = library.Bind<int(CFStringRef)>("CPFIsVersionCompatible");
    const struct
    {
        const char* version;
        int result;
    } cases[] = {{"1.0", 1}, {"1.00", 0}, {"1.0 ", 0}, {"1", 0}, {"", 0}};
    for (const auto& c : cases)
    {
        CFStringRef version = S(c.version);
        EXPECT_EQ(c.result, compatible(version)) << "'" << c.version << "'";
        CFRelease(version);
    }
    EXPECT_EQ(0, compatible(nullptr));

    EXPECT_EQ(0, library.Initialize("PhotoshopCC2017"));
    EXPECT_EQ(1, library.Initialize("InDesignCC2017")) << "a second initialisation changes nothing";
    // These are exported variables, read after both initialisations: had the second one taken
    // effect, the family would no longer be "Photoshop".
    EXPECT_EQ("Photoshop", Text(*library.Bind<CFStringRef>("kProductFamily")));
    EXPECT_EQ("PhotoshopCC2017", Text(*library.Bind<CFStringRef>("kProductHostAppName")));
    CFMutableDictionaryRef properties = *library.Bind<CFMutableDictionaryRef>("properties");
    EXPECT_EQ("PhotoshopCC2017", Text(static_cast<CFStringRef>(CFDictionaryGetValue(properties, CFSTR("HostApp")))));
    EXPECT_EQ("1.0", Text(library.Bind<CFStringRef()>("CPFGetFrameworkVersion")()));
    // Null details give 1; the placeholder test below passes a dictionary and gets 0.
    EXPECT_EQ(1, library.Bind<int(CFDictionaryRef)>("CPFSetHostDetails")(nullptr));
}

// Each round leaves out one of the two keys: the first has no HostApp, the second no
// PluginVersion. Both must fail and leave the product family empty, so that a failed start does
// not look half done.
TEST(CPFLibrary, InitialisationWithoutHostOrVersionFails)
{
    for (const bool bHost : {false, true})
    {
        // A new copy for each round, so that the second failure cannot be the refusal of a
        // repeated initialisation.
        CPFLibrary library;
        EXPECT_EQ(1, library.Initialize(bHost ? "InDesignCC2017" : nullptr, bHost ? nullptr : "3.0"));
        EXPECT_EQ("", Text(*library.Bind<CFStringRef>("kProductFamily")));
    }
}

// The bundle has no dialog program here, so a failure cannot show itself in a box and has to be
// found on standard error.
TEST(CPFLibrary, FailuresAreWrittenToTheSessionLog)
{
    enum EFailure
    {
        kNoHost,
        kCallersException,
        kBoxWithoutProgram
    };
    const struct
    {
        EFailure failure;
        const char* line;
    } cases[] = {
        {kNoHost, "Error: couldn't find \"HostApp\" key (kProperties_HostAppName) in initialization dictionary."},
        {kCallersException, "Caught Exception: Out of fonts"},
        {kBoxWithoutProgram, "the message box could not be shown; its last button is taken"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        CPFLibrary library(kNoProgram);
        // Capturing starts after the library is open and ends after the one call under test. The
        // check searches for the line within the output, so other log text around it does no harm.
        testing::internal::CaptureStderr();
        switch (c.failure)
        {
            case kNoHost:
                EXPECT_EQ(1, library.Initialize(nullptr));
                break;
            // This case calls into a library that has not been initialised: the message has to
            // reach the log even then.
            case kCallersException:
                library.Bind<void(CFStringRef)>("ShowExceptionErrorMessage")(CFSTR("Out of fonts"));
                break;
            case kBoxWithoutProgram:
                EXPECT_EQ(0, library.Initialize("InDesignCC2017"));
                // Type 2 has two buttons and its last one returns 0, which is the result expected
                // when the box cannot be shown.
                EXPECT_EQ(0, library.Bind<int(CFStringRef, CFStringRef, unsigned int)>("CPFShowMessageBox")(
                                 CFSTR("H"), CFSTR("D"), 2));
                break;
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, log.find(c.line)) << log;
    }
}

// Fills the same kind of text twice, before and after the host details name a product, to show
// that the details change the product name and the icon while the host's name comes from the
// initialisation.
TEST(CPFLibrary, PlaceholdersTakeTheLocalisedHostAndTheProductOfTheDetails)
{
    CPFLibrary library;
    ASSERT_EQ(0, library.Initialize("PhotoshopCC2017"));
    auto fill = library.Bind<int(CFMutableStringRef, CFStringRef*, CFStringRef*)>("FillInPlaceholders");
    CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
    CFStringAppendCString(text, "[FONT_MANAGER] for [host app], [HOST_APP_FAMILY]", kCFStringEncodingUTF8);
    CFStringRef icon = CFSTR("");
    CFStringRef stem = nullptr;
    // The result is the number of placeholders replaced, three here. "PhotoshopCC2017" turns into
    // the readable "Photoshop CC 2017" and its family into "Photoshop"; "[FONT_MANAGER]" gives
    // "Typewarden" as long as no details name another product.
    EXPECT_EQ(3, fill(text, &icon, &stem));
    EXPECT_EQ("Typewarden for Photoshop CC 2017, Photoshop", Text(text));
    EXPECT_EQ("", Text(icon)) << "no icon without a known product";
    EXPECT_EQ("com.corvanta.FontManagement.plugins", Text(stem));

    CFMutableDictionaryRef details = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                               &kCFTypeDictionaryValueCallBacks);
    // This identifier is what selects the product: later fills give "Tressory Lumera" and an icon
    // path inside the Resources folder of this very copy of the bundle.
    CFDictionarySetValue(details, CFSTR("FontManager"), CFSTR("TressoryLumeraPlugin"));
    EXPECT_EQ(0, library.Bind<int(CFDictionaryRef)>("CPFSetHostDetails")(details));
    CFRelease(details);
    CFRelease(text);
    text = CFStringCreateMutable(kCFAllocatorDefault, 0);
    CFStringAppendCString(text, "[FONT_MANAGER_MODIFIER]", kCFStringEncodingUTF8);
    // The last argument may be null when the caller has no use for the stem.
    EXPECT_EQ(1, fill(text, &icon, nullptr));
    EXPECT_EQ("Tressory Lumera", Text(text));
    EXPECT_NE(std::string::npos, Text(icon).find("/CorvantaPlugins.framework/Resources/TRLumera.png"));
    CFRelease(text);

    auto localized = library.Bind<CFMutableStringRef(CFStringRef)>("CPFLocalizedString");
    // A key without a translation comes back as its own text, still with its placeholders filled.
    // The result is a new string that the caller releases.
    CFMutableStringRef missing = localized(CFSTR("No such key in [host app]"));
    EXPECT_EQ("No such key in Photoshop CC 2017", Text(missing));
    CFRelease(missing);
}

// Runs one box per case in a fresh library and compares the returned code, then counts the buttons
// in the logged request. The cases cover each button of types 1 to 3, the types 0 and 7 that have
// a single button, an index beyond the buttons, and the three ways to get no answer.
TEST(CPFLibrary, MessageBoxesAnswerTheirButtonsAndTheLastOneWhenNoDialogCanBeShown)
{
    struct SCase
    {
        unsigned int type;
        const char* script;  // the scripted program's line; null: no program
        // The code CPFShowMessageBox returns, not the button's index: for type 3 the indexes 0, 1
        // and 2 give 1, 0 and -1, while for type 1 index 1 already gives -1.
        int result;
        // How many buttons the request should list; left unchecked without a program, because
        // nothing is logged then.
        int buttons;
    };
    const SCase cases[] = {
        {1, "button 0", 1, 2},
        {1, "button 1", -1, 2},
        {2, "button 0", 1, 2},
        {2, "button 1", 0, 2},
        {3, "button 0", 1, 3},
        {3, "button 1", 0, 3},
        {3, "button 2", -1, 3},
        {0, "button 0", 1, 1},
        {7, "button 0", 1, 1},
        {2, "button 9", 0, 2},
        // A program that ends without an answer, dies or is missing: the last button.
        {1, "silent", -1, 2},
        {2, "silent", 0, 2},
        {3, "silent", -1, 3},
        {0, "silent", 1, 1},
        {1, "kill", -1, 2},
        {2, "kill", 0, 2},
        {3, "kill", -1, 3},
        {0, "kill", 1, 1},
        {1, nullptr, -1, 2},
        {2, nullptr, 0, 2},
        {3, nullptr, -1, 3},
        {0, nullptr, 1, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " " + (c.script ? c.script : "no program"));
        CPFLibrary library(c.script ? kScripted : kNoProgram);
        ASSERT_EQ(0, library.Initialize("InDesignCC2017"));
        library.Script(std::string("MessageBox ") + (c.script ? c.script : "") + "\n");
        auto show = library.Bind<int(CFStringRef, CFStringRef, unsigned int)>("CPFShowMessageBox");
        EXPECT_EQ(c.result, show(CFSTR("Header of [host app]"), CFSTR("Body"), c.type));
        if (c.script != nullptr)
        {
            const std::string requests = library.Requests();
            EXPECT_NE(std::string::npos, requests.find("<string>Header of InDesign CC 2017</string>"));
            // Adds up the occurrences of four possible labels, so the check does not depend on
            // which labels a type uses. The tags around each label keep a longer text that merely
            // contains the word from being counted, and each search starts one character past the
            // last hit.
            size_t count = 0;
            for (const char* button :
                 {"<string>OK</string>", "<string>Cancel</string>", "<string>Yes</string>", "<string>No</string>"})
                for (size_t at = requests.find(button); at != std::string::npos; at = requests.find(button, at + 1))
                    ++count;
            EXPECT_EQ(static_cast<size_t>(c.buttons), count);
        }
    }
}

namespace
{
// Atomic, so that the count holds on whichever thread the library calls the pump.
std::atomic<int> gPumped{0};
void Pump(void*)
{
    ++gPumped;
}
}  // namespace

TEST(CPFLibrary, TheHostPumpRunsWhileADialogIsOpen)
{
    CPFLibrary library;
    ASSERT_EQ(0, library.Initialize("IllustratorCC2017"));
    library.Script("MessageBox delay 300 button 0\n");
    library.Bind<void(CPFHostEventPump, void*)>("CPFSetHostEventPump")(&Pump, nullptr);
    EXPECT_EQ(
        1, library.Bind<int(CFStringRef, CFStringRef, unsigned int)>("CPFShowMessageBox")(CFSTR("H"), CFSTR("D"), 2));
    // At 20 ms apart, 300 ms leave room for about 15 calls; asking for 5 lets the test pass on a
    // busy machine and still fails when the pump is called just once or not at all.
    EXPECT_GE(gPumped.load(), 5) << "every 20 ms for 300 ms";
}

// Goes through three states in order: no stored domain, where the defaults are read; a domain
// created by the first setter; and a domain file rewritten by the test with a single key. Each
// state builds on the one before, so the steps cannot change places.
TEST(CPFLibrary, PreferencesReadTheDefaultsUntilTheDomainExists)
{
    CPFLibrary library;
    ASSERT_EQ(0, library.Initialize("PhotoshopCC2016"));
    auto getBool = library.Bind<bool(CFStringRef)>("CPFGetPreferenceForKey");
    auto getLong = library.Bind<int32_t(CFStringRef)>("CPFGetLongPreferenceForKey");
    auto setLong = library.Bind<void(CFStringRef, int32_t)>("CPFSetLongPreferenceForKey");
    auto setString = library.Bind<void(CFStringRef, CFStringRef)>("CPFSetStringPreferenceForKey");
    auto getString = library.Bind<CFStringRef(CFStringRef)>("CPFGetStringPreferenceForKey");
    auto exists = library.Bind<bool()>("CPFDoPreferencesExist");
    EXPECT_FALSE(exists());
    EXPECT_TRUE(getBool(CFSTR("SupportEmbeddedObjects")));
    EXPECT_EQ(1000, getLong(CFSTR("RMF5")));
    // A key that has neither a stored value nor a default reads false.
    EXPECT_FALSE(getBool(CFSTR("NoSuchKey")));

    // The first setter creates the domain. Had it stored RMF5 alone, PickBestMatch would read
    // false afterwards, just as it does with the one-key file further down.
    setLong(CFSTR("RMF5"), 5000);
    EXPECT_TRUE(exists());
    EXPECT_EQ(5000, getLong(CFSTR("RMF5")));
    EXPECT_TRUE(getBool(CFSTR("PickBestMatch"))) << "the domain holds every default";
    setString(CFSTR("Note"), CFSTR("x"));
    EXPECT_EQ("x", Text(getString(CFSTR("Note"))));
    EXPECT_EQ(nullptr, getString(CFSTR("RMF5"))) << "a number is no string";

    // An existing domain without a key reads false, not the default.
    const std::string domain = std::string(getenv("XDG_CONFIG_HOME")) +
                               "/corvanta/plugins/com.corvanta.FontManagement.plugins.Photoshop.plist";
    // Rewritten without the library's knowledge: the two reads below have to come from the file as
    // it is now, not from values kept since the setters ran.
    std::ofstream(domain) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                             "<key>EnablePlugin</key><true/></dict></plist>";
    EXPECT_FALSE(getBool(CFSTR("PickBestMatch")));
    EXPECT_TRUE(getBool(CFSTR("EnablePlugin")));
}

// Scripts the dialog's answer and checks both directions: what the request carries to the dialog,
// and whether the edited copy reaches the stored domain. It is written when button 1 and a
// Preferences dictionary come together; Cancel with a copy, OK without one and a missing answer
// leave the domain uncreated.
TEST(CPFLibrary, PreferencesDialogWritesTheEditedCopyOnOKOnly)
{
    const std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>";
    const struct
    {
        const char* name;
        const char* answer;  // the dialog's answer; null: the script line as is
        const char* line;
        bool bWritten;
    } cases[] = {
        {"OK",
         "<key>Button</key><integer>1</integer><key>Preferences</key><dict><key>EnablePlugin</key><false/>"
         "<key>CloseFontsOnDocClose</key><true/></dict>",
         nullptr, true},
        {"Cancel",
         "<key>Button</key><integer>0</integer><key>Preferences</key><dict><key>EnablePlugin</key>"
         "<false/></dict>",
         nullptr, false},
        {"OK without a copy", "<key>Button</key><integer>1</integer>", nullptr, false},
        {"no answer", nullptr, "silent", false},
        {"killed", nullptr, "kill", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        setenv("XDG_CONFIG_HOME", FmTestMakeTempFolder("config").c_str(), 1);  // no domain yet
        CPFLibrary library;
        ASSERT_EQ(0, library.Initialize("PhotoshopCC2016"));
        const std::string line =
            c.answer != nullptr ? "answer " + library.WriteFile("answer.plist", plist + c.answer + "</dict></plist>")
                                : std::string(c.line);
        library.Script("Preferences " + line + "\n");
        library.Bind<void()>("CPFShowPreferences")();

        // The scripted program logs a request before it follows its script, so these checks hold
        // for "silent" and "kill" as well.
        const std::string requests = library.CompactRequests();
        EXPECT_NE(std::string::npos, requests.find("<string>Preferences</string>"));
        EXPECT_NE(std::string::npos, requests.find("<key>HostAppName</key><string>Photoshop CC 2016</string>"));
        EXPECT_NE(std::string::npos, requests.find("<key>Family</key><string>Photoshop</string>"));
        EXPECT_NE(std::string::npos, requests.find("/CorvantaPlugins.framework/Resources</string>"));
        EXPECT_NE(std::string::npos, requests.find("<key>RMF5</key><integer>1000</integer>"))
            << "the working copy is the defaults while there is no domain";

        auto getBool = library.Bind<bool(CFStringRef)>("CPFGetPreferenceForKey");
        EXPECT_EQ(c.bWritten, library.Bind<bool()>("CPFDoPreferencesExist")());
        // EnablePlugin is true by default and CloseFontsOnDocClose false, and the scripted copies
        // differ from the defaults. Stored edits therefore read false and true; in the other cases
        // the defaults, true and false, are still there.
        EXPECT_EQ(!c.bWritten, getBool(CFSTR("EnablePlugin")));
        EXPECT_EQ(c.bWritten, getBool(CFSTR("CloseFontsOnDocClose")));
        EXPECT_TRUE(getBool(CFSTR("SupportEmbeddedObjects"))) << "keys the dialog did not answer keep their values";
    }
}

TEST(CPFLibrary, PreferencesDialogStartsFromTheDomain)
{
    CPFLibrary library;
    ASSERT_EQ(0, library.Initialize("InDesignCC2017"));
    // Storing a value creates the domain, so the dialog must be given this 77 and not a working
    // copy made of the defaults. Button 0 then ends it without writing anything.
    library.Bind<void(CFStringRef, int32_t)>("CPFSetLongPreferenceForKey")(CFSTR("CurrentWorkgroup"), 77);
    library.Script("Preferences button 0\n");
    library.Bind<void()>("CPFShowPreferences")();
    EXPECT_NE(std::string::npos, library.CompactRequests().find("<key>CurrentWorkgroup</key><integer>77</integer>"));
}

namespace
{
// Builds the record of one document font whose replacements are named after it: ProblemFont("A",
// 2) offers "A-0" and "A-1", and 0 candidates give an empty array rather than no array. The
// containers retain what is put into them, so each part is released here and the caller releases
// the font.
CFMutableDictionaryRef ProblemFont(const char* name, int candidates)
{
    CFMutableDictionaryRef font = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    CFStringRef text = S(name);
    CFDictionarySetValue(font, CFSTR("PostScriptName"), text);
    CFRelease(text);
    CFMutableArrayRef replacements = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (int i = 0; i < candidates; ++i)
    {
        CFStringRef candidate = S((std::string(name) + "-" + std::to_string(i)).c_str());
        CFMutableDictionaryRef record = CFDictionaryCreateMutable(
            kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        CFDictionarySetValue(record, CFSTR("PostScriptName"), candidate);
        CFArrayAppendValue(replacements, record);
        CFRelease(record);
        CFRelease(candidate);
    }
    CFDictionarySetValue(font, CFSTR("PossibleReplacements"), replacements);
    CFRelease(replacements);
    // An earlier choice, which every answer but a new choice removes.
    CFDictionarySetValue(font, CFSTR("MatchedFont"), CFSTR("earlier"));
    return font;
}

// Reduces a record's MatchedFont to a text the cases can list: "-" when the key is gone, the
// string itself for the "earlier" that ProblemFont planted, and otherwise the PostScriptName of
// the candidate record the library stored.
std::string Matched(CFArrayRef fonts, CFIndex at)
{
    const void* matched =
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, at)), CFSTR("MatchedFont"));
    if (matched == nullptr)
        return "-";
    if (CFGetTypeID(matched) == CFStringGetTypeID())
        return Text(static_cast<CFStringRef>(matched));
    return Text(
        static_cast<CFStringRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(matched), CFSTR("PostScriptName"))));
}
}  // namespace

// Shows three fonts, A with two candidates, B with one and C with none, and lets the script answer
// an index for each. The library writes the outcome into the caller's own records, so the test
// reads the array it passed in.
TEST(CPFLibrary, ResolveFontsStoresTheChosenCandidatesInTheRecords)
{
    const std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>";
    const struct
    {
        const char* name;
        const char* matches;  // the answer's "Matches"; null: the script line
        const char* line;
        // The expected MatchedFont of A, B and C, in the form Matched gives it.
        const char* expected[3];
    } cases[] = {
        {"choices", "<integer>1</integer><integer>-1</integer><integer>-1</integer>", nullptr, {"A-1", "-", "-"}},
        {"first candidates",
         "<integer>0</integer><integer>0</integer><integer>-1</integer>",
         nullptr,
         {"A-0", "B-0", "-"}},
        {"an index past the candidates",
         "<integer>5</integer><integer>0</integer><integer>0</integer>",
         nullptr,
         {"-", "B-0", "-"}},
        {"too few choices", "<integer>0</integer>", nullptr, {"earlier", "earlier", "earlier"}},
        {"no answer", nullptr, "silent", {"earlier", "earlier", "earlier"}},
        {"killed", nullptr, "kill", {"earlier", "earlier", "earlier"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPFLibrary library;
        ASSERT_EQ(0, library.Initialize("InDesignCC2017"));
        const std::string line =
            c.matches != nullptr
                ? "answer " + library.WriteFile("answer.plist", plist + "<key>Matches</key><array>" + c.matches +
                                                                    "</array></dict></plist>")
                : std::string(c.line);
        library.Script("ResolveFonts " + line + "\n");
        CFMutableArrayRef fonts = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        for (const auto& [name, candidates] : {std::pair{"A", 2}, std::pair{"B", 1}, std::pair{"C", 0}})
        {
            CFMutableDictionaryRef font = ProblemFont(name, candidates);
            // The array retains the record itself and makes no copy, which is why changes made by
            // the library can be read through fonts afterwards.
            CFArrayAppendValue(fonts, font);
            CFRelease(font);
        }
        library.Bind<void(CFArrayRef)>("CPFShowResolveFonts")(fonts);
        // A usable answer settles each font by itself: index 1 gives A its "A-1", while -1, the 5
        // beyond A's two candidates and the 0 for the empty C remove the earlier choice. One index
        // for three fonts is refused as a whole and, like no answer, leaves "earlier" everywhere.
        for (CFIndex i = 0; i < 3; ++i)
            EXPECT_EQ(c.expected[i], Matched(fonts, i)) << i;
        const std::string requests = library.CompactRequests();
        EXPECT_NE(std::string::npos, requests.find("<key>ProblemFonts</key>"));
        EXPECT_NE(std::string::npos, requests.find("<string>A-1</string>")) << "the candidates go along";
        CFRelease(fonts);
    }
}

// A host with nobody to answer (soffice --headless, gimp-console) waits for
// no dialog the plug-in raises itself: a box with only OK comes up unwaited,
// a question is not asked and ends as its last button would, and the font
// lists come up unwaited; a user answering by hand would take 20 s.
TEST(CPFLibrary, AHeadlessHostWaitsForNoMessageBoxOrFontList)
{
    // Type 0 returns its OK, 1, and is shown. Types 1, 2 and 3 return -1, 0 and -1, the codes of
    // their last buttons, and their requests must never appear in the log.
    const struct
    {
        unsigned int type;
        int result;
        bool shown;
    } cases[] = {{0, 1, true}, {1, -1, false}, {2, 0, false}, {3, -1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        CPFLibrary library;
        ASSERT_EQ(0, library.Initialize("InDesignCC2017", "3.0", true));
        library.Script("MessageBox delay 20000 button 0\n");
        auto show = library.Bind<int(CFStringRef, CFStringRef, unsigned int)>("CPFShowMessageBox");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.result, show(CFSTR("Header"), CFSTR("Body"), c.type));
        // The script holds its answer for 20 s, so a caller that waited for it could not stay
        // below 5 s.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "nobody waits for an answer";
        // An unwaited box may log its request after show has returned, so the log is polled. For
        // the questions the poll has to run out without finding one, which is why the result is
        // compared with shown instead of being required.
        EXPECT_TRUE(EventuallyTrue(
            [&] { return library.Requests().find("<string>MessageBox</string>") != std::string::npos; }, 3000) ==
                    c.shown)
            << library.Requests();
    }

    CPFLibrary library;
    ASSERT_EQ(0, library.Initialize("InDesignCC2017", "3.0", true));
    library.Script("ResolveFonts delay 20000 button 1\nRestrictedFonts delay 20000 button 1\n"
                   "MissingFonts delay 20000 button 1\n");
    CFMutableArrayRef fonts = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    CFMutableDictionaryRef font = ProblemFont("Listed", 0);
    CFArrayAppendValue(fonts, font);
    CFRelease(font);
    CFMutableDictionaryRef details = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                               &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(details, CFSTR("FontNames"), fonts);
    const auto start = std::chrono::steady_clock::now();
    library.Bind<void(CFArrayRef)>("CPFShowResolveFonts")(fonts);
    library.Bind<void(CFArrayRef)>("CPFShowRestrictedFonts")(fonts);
    library.Bind<void(CFDictionaryRef)>("CPFShowMissingFonts")(details);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "nobody waits for an answer";
    // By now the three calls have returned, but the program for the last list may still be
    // starting, so its request is polled for.
    EXPECT_TRUE(EventuallyTrue(
        [&] { return library.Requests().find("<string>MissingFonts</string>") != std::string::npos; }, 3000))
        << "the lists still come up: " << library.Requests();
    CFRelease(details);
    CFRelease(fonts);
}

// A notice (the agent not responding) comes up without its caller waiting,
// in a host with a user too: a user who reads it for 20 s holds no opening.
TEST(CPFLibrary, ANoticeComesUpWithoutItsCallerWaiting)
{
    CPFLibrary library;
    ASSERT_EQ(0, library.Initialize("InDesignCC2017"));
    library.Script("MessageBox delay 20000 button 0\n");
    auto show = library.Bind<int(CFStringRef, CFStringRef, unsigned int)>("CPFShowMessageBox");
    const auto start = std::chrono::steady_clock::now();
    // The host is not headless here, so it is the notice type alone that spares the caller the
    // wait. It returns 1, the same as a box with just an OK button.
    EXPECT_EQ(1, show(CFSTR("Header"), CFSTR("Body"), kCPFMessageBoxNotice));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "nobody waits for the click";
    EXPECT_TRUE(EventuallyTrue(
        [&] { return library.Requests().find("<string>MessageBox</string>") != std::string::npos; }, 3000))
        << "the notice comes up: " << library.Requests();
}

// Sends one record through both lists and looks for it in the logged requests, where the
// restricted list carries its fonts under "Fonts" and the missing list under "FontNames".
TEST(CPFLibrary, FontListsSendTheirRecords)
{
    CPFLibrary library;
    ASSERT_EQ(0, library.Initialize("InDesignCC2017"));
    library.Script("RestrictedFonts button 1\nMissingFonts button 1\n");
    CFMutableArrayRef fonts = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    CFMutableDictionaryRef font = ProblemFont("Listed", 0);
    CFArrayAppendValue(fonts, font);
    CFRelease(font);
    library.Bind<void(CFArrayRef)>("CPFShowRestrictedFonts")(fonts);
    CFMutableDictionaryRef details = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                               &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(details, CFSTR("FontNames"), fonts);
    library.Bind<void(CFDictionaryRef)>("CPFShowMissingFonts")(details);
    CFRelease(details);
    CFRelease(fonts);
    const std::string requests = library.CompactRequests();
    const std::string::size_type restricted = requests.find("<string>RestrictedFonts</string>");
    const std::string::size_type missing = requests.find("<string>MissingFonts</string>");
    ASSERT_NE(std::string::npos, restricted);
    ASSERT_NE(std::string::npos, missing);
    EXPECT_NE(std::string::npos, requests.find("<key>Fonts</key><array><dict>"));
    // The same record went into both requests. Searching from the missing list's name onwards
    // keeps a hit in the restricted request from passing for one here.
    EXPECT_NE(std::string::npos, requests.find("<key>FontNames</key><array><dict>", missing));
    EXPECT_NE(std::string::npos, requests.find("<string>Listed</string>", missing));
}

namespace
{
// A host pump that reports the online state once the dialog is open.
void (*gSetIsOnline)(bool) = nullptr;
std::atomic<int> gOnlineSent{0};
void PumpOnline(void*)
{
    // The count is compared before it is raised, so this is true on the third call alone, when it
    // reads 2. The state is thus sent once, after the box has been waiting for a few rounds.
    if (gOnlineSent++ == 2)
        gSetIsOnline(true);
}
}  // namespace

// Checks the three things a command box exchanges: the content sent with the request, the command
// and library id that come back, and the online state passed on while the box is open. A second
// box that gets no answer then has to leave the caller's id alone.
TEST(CPFLibrary, CommandBoxAnswersItsCommandAndLibraryAndHearsTheOnlineState)
{
    CPFLibrary library;
    ASSERT_EQ(0, library.Initialize("PhotoshopCC2017"));
    const std::string answer =
        library.WriteFile("answer.plist",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Button</key>"
                          "<integer>5</integer><key>WorkgroupID</key><integer>7</integer></dict></plist>");
    // The delay gives the pump time for its third call; while it lasts, the scripted program logs
    // the messages that arrive. Button 5 and library id 7 are answered afterwards.
    library.Script("CommandBox delay 300 answer " + answer + "\n");
    gSetIsOnline = library.Bind<void(bool)>("CPFSetIsOnline");
    gSetIsOnline(true);  // no box open: nobody to tell, nothing happens
    library.Bind<void(CPFHostEventPump, void*)>("CPFSetHostEventPump")(&PumpOnline, nullptr);
    CFMutableDictionaryRef content = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                               &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(content, CFSTR("ButtonsEnabled"), kCFBooleanTrue);
    int32_t workgroup = 0;
    EXPECT_EQ(5, library.Bind<int(CFDictionaryRef, int32_t*)>("CPFShowCommandBox")(content, &workgroup));
    EXPECT_EQ(7, workgroup);
    CFRelease(content);
    const std::string requests = library.CompactRequests();
    EXPECT_NE(std::string::npos, requests.find("<key>Content</key><dict><key>ButtonsEnabled</key><true/>"));
    const std::string::size_type online = requests.find("<string>SetIsOnline</string>");
    ASSERT_NE(std::string::npos, online) << "the open box hears the online state";
    // The state was set twice, once before the box opened and once from the pump, and just the
    // second may be found in the log.
    EXPECT_EQ(std::string::npos, requests.find("<string>SetIsOnline</string>", online + 1)) << "only while open";

    // No program answer: no command, the library id untouched.
    library.Bind<void(CPFHostEventPump, void*)>("CPFSetHostEventPump")(nullptr, nullptr);
    library.Script("CommandBox silent\n");
    workgroup = 3;
    EXPECT_EQ(0, library.Bind<int(CFDictionaryRef, int32_t*)>("CPFShowCommandBox")(nullptr, &workgroup));
    EXPECT_EQ(3, workgroup);
}

namespace
{
// A host pump that, once the command box is open, asks boxes of its own
// (which call the pump again while they wait) and then reports the online
// state to the box still open.
struct SNested
{
    int (*show)(CFStringRef, CFStringRef, unsigned int) = nullptr;
    void (*setOnline)(bool) = nullptr;
    const char* waiting = nullptr;  // the box being asked, null: none
    // What CPFShowMessageBox returned for each of the three boxes.
    int results[3] = {};
    int pumped[3] = {};  // pump calls while each box was being asked
    bool bAsked = false;
};
// The pump is a plain function that ignores its context argument here, so it shares its state with
// the test through this object, which the test fills before the pump is installed.
SNested gNested;
void PumpNested(void*)
{
    // Plays two parts. While one of its own boxes is being asked, a nested call only counts itself
    // and returns; otherwise the first call asks the boxes.
    if (gNested.waiting != nullptr)
    {
        // waiting points into "012", so its first character is the box's digit: for the second box
        // '1' - '0' gives index 1.
        ++gNested.pumped[gNested.waiting[0] - '0'];
        return;
    }
    if (gNested.bAsked)
        return;
    // Nested calls are already turned away by waiting. This flag stops the later calls, made while
    // the command box goes on waiting, from asking the boxes again.
    gNested.bAsked = true;
    // An OK-only box, a question, and an OK-only box again. The third shows that the end of the
    // question has not made the library forget that the command box is still open.
    const unsigned int types[3] = {0, 2, 0};
    for (int box = 0; box < 3; ++box)
    {
        gNested.waiting = &"012"[box];
        gNested.results[box] = gNested.show(CFSTR("Busy"), CFSTR("Body"), types[box]);
        gNested.waiting = nullptr;
    }
    // The command box's script awaits this message; without it the box would answer only after the
    // scripted program's limit of 30 s.
    gNested.setOnline(true);
}
}  // namespace

// Opens message boxes from the pump of an open command box and checks that the outer dialog
// survives them: it still answers 5 and still receives a message sent after the last box.
TEST(CPFLibrary, BoxesAskedWhileADialogIsOpenLeaveItOpen)
{
    CPFLibrary library;
    ASSERT_EQ(0, library.Initialize("PhotoshopCC2017"));
    // The command box answers once it has the online state, which the pump sends after its three
    // boxes, so it stays open throughout. The 100 ms of each message box leave time for pump calls
    // while the question is waited for.
    library.Script("CommandBox await SetIsOnline button 5\nMessageBox delay 100 button 1\n");
    gNested.show = library.Bind<int(CFStringRef, CFStringRef, unsigned int)>("CPFShowMessageBox");
    gNested.setOnline = library.Bind<void(bool)>("CPFSetIsOnline");
    library.Bind<void(CPFHostEventPump, void*)>("CPFSetHostEventPump")(&PumpNested, nullptr);
    int32_t workgroup = 0;
    EXPECT_EQ(5, library.Bind<int(CFDictionaryRef, int32_t*)>("CPFShowCommandBox")(nullptr, &workgroup));
    library.Bind<void(CPFHostEventPump, void*)>("CPFSetHostEventPump")(nullptr, nullptr);
    ASSERT_TRUE(gNested.bAsked);

    EXPECT_EQ(1, gNested.results[0]) << "an OK-only box beside an open dialog answers at once";
    EXPECT_EQ(0, gNested.pumped[0]) << "and nobody waits for it";
    // The scripted button 1 is the second button of type 2, and its code is 0.
    EXPECT_EQ(0, gNested.results[1]) << "a question is asked and waited for";
    EXPECT_GT(gNested.pumped[1], 0);
    // Here 1 is the OK-only code given without waiting for the script.
    EXPECT_EQ(1, gNested.results[2]);
    EXPECT_EQ(0, gNested.pumped[2]) << "the command box is still open after the question";
    EXPECT_NE(std::string::npos, library.CompactRequests().find("<string>SetIsOnline</string>"))
        << "the command box hears the online state after the question";
    // The boxes nobody waits for take their requests in their own time.
    const auto boxes = [&]
    {
        const std::string requests = library.CompactRequests();
        size_t count = 0;
        for (size_t at = requests.find("<string>MessageBox</string>"); at != std::string::npos;
             at = requests.find("<string>MessageBox</string>", at + 1))
            ++count;
        return count;
    };
    EXPECT_TRUE(EventuallyTrue([&] { return boxes() == 3; })) << "every box is shown, not " << boxes();
}

// The result is 1 only when button 1 comes with a text. Cancel gives no text even though its
// scripted answer holds "My set", and OK without a text counts as a cancelled question.
TEST(CPFLibrary, OneStringQuestionGivesTheTextOnlyForOK)
{
    const struct
    {
        const char* name;
        const char* answer;
        int result;
        const char* text;
    } cases[] = {
        {"OK", "<key>Button</key><integer>1</integer><key>Text</key><string>My set</string>", 1, "My set"},
        {"Cancel", "<key>Button</key><integer>0</integer><key>Text</key><string>My set</string>", 0, "{null}"},
        {"OK without text", "<key>Button</key><integer>1</integer>", 0, "{null}"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPFLibrary library;
        ASSERT_EQ(0, library.Initialize("InDesignCC2017"));
        library.Script("AskForOneString answer " +
                       library.WriteFile("answer.plist", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                                     "<plist version=\"1.0\"><dict>") +
                                                             c.answer + "</dict></plist>") +
                       "\n");
        // Starts from a non-null value, so the cases that expect "{null}" also prove that the call
        // resets the pointer itself instead of leaving it as it was.
        CFStringRef text = CFSTR("stale");
        EXPECT_EQ(c.result, library.Bind<int(CFStringRef, CFStringRef, CFStringRef, CFStringRef*)>(
                                "CPFAskForOneString")(nullptr, nullptr, CFSTR("Initial"), &text));
        EXPECT_EQ(c.text, Text(text));
        // A text that was handed out belongs to the caller.
        if (text != nullptr)
            CFRelease(text);
        EXPECT_NE(std::string::npos, library.CompactRequests().find("<key>InitialText</key><string>Initial</string>"));
    }
}

// Button 1 alone is not a choice: with an empty name the result is null, the same as after Cancel.
TEST(CPFLibrary, LibraryChoiceGivesTheNameChosenOrNothing)
{
    const struct
    {
        const char* name;
        const char* answer;
        const char* chosen;
    } cases[] = {
        {"OK", "<key>Button</key><integer>1</integer><key>WorkgroupName</key><string>Studio</string>", "Studio"},
        {"empty name", "<key>Button</key><integer>1</integer><key>WorkgroupName</key><string></string>", "{null}"},
        {"Cancel", "<key>Button</key><integer>0</integer>", "{null}"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPFLibrary library;
        ASSERT_EQ(0, library.Initialize("InDesignCC2017"));
        library.Script("SelectWorkgroup answer " +
                       library.WriteFile("answer.plist", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                                     "<plist version=\"1.0\"><dict>") +
                                                             c.answer + "</dict></plist>") +
                       "\n");
        // The list of libraries may be null; the name returned is the one in the scripted answer.
        CFStringRef chosen = library.Bind<CFStringRef(CFArrayRef)>("CPFShowSelectWorkgroup")(nullptr);
        EXPECT_EQ(c.chosen, Text(chosen));
        if (chosen != nullptr)
            CFRelease(chosen);
    }
}

// The two versions come from different places: 3.5 is the PluginVersion given at initialisation,
// and 1.0 is the version the library reports of itself.
TEST(CPFLibrary, AboutBoxSendsTheVersions)
{
    CPFLibrary library;
    ASSERT_EQ(0, library.Initialize("InDesignCC2017", "3.5"));
    library.Script("AboutBox button 1\n");
    library.Bind<void()>("CPFShowAboutBox")();
    const std::string requests = library.CompactRequests();
    EXPECT_NE(std::string::npos, requests.find("<key>PluginVersion</key><string>3.5</string>"));
    EXPECT_NE(std::string::npos, requests.find("<key>FrameworkVersion</key><string>1.0</string>"));
}

// Sends updates before, during and after the life of the progress window and counts those that
// arrive. One dictionary serves them all with its text changed in between, so each message has to
// carry the text it held when the call was made.
TEST(CPFLibrary, ProgressWindowHearsItsUpdatesUntilHidden)
{
    CPFLibrary library;
    ASSERT_EQ(0, library.Initialize("InDesignCC2017"));
    // There is no answering word: the program stays for 300 ms, logs the updates that come in, and
    // then ends the window with an empty answer.
    library.Script("Progress delay 300\n");
    auto update = library.Bind<void(CFDictionaryRef)>("CPFUpdateProgress");
    CFMutableDictionaryRef progress = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(progress, CFSTR("Text"), CFSTR("first"));
    update(progress);  // nothing shown yet: nobody to tell
    library.Bind<void(CFDictionaryRef)>("CPFShowProgress")(progress);
    CFDictionarySetValue(progress, CFSTR("Text"), CFSTR("second"));
    update(progress);
    CFDictionarySetValue(progress, CFSTR("Text"), CFSTR("third"));
    update(progress);
    library.Bind<void()>("CPFHideProgress")();  // waits for the program to end
    // The window is gone, so this update has nobody to go to either.
    update(progress);
    CFRelease(progress);
    const std::string requests = library.CompactRequests();
    const std::string::size_type shown = requests.find("<string>Progress</string>");
    ASSERT_NE(std::string::npos, shown);
    EXPECT_NE(std::string::npos, requests.find("<string>second</string>", shown));
    EXPECT_NE(std::string::npos, requests.find("<string>third</string>", shown));
    size_t updates = 0;
    for (auto at = requests.find("<string>UpdateProgress</string>"); at != std::string::npos;
         at = requests.find("<string>UpdateProgress</string>", at + 1))
        ++updates;
    // Four updates were made: one before the window, "second" and "third" while it was shown, and
    // one after it was hidden. The middle two are the ones counted.
    EXPECT_EQ(2u, updates) << "only the updates while the window lives reach it";
}
