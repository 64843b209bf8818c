// The installer against the real LibreOffice 7.4 and GIMP 2.10 of the
// machine, as an ordinary user in a sandboxed home: a root test process
// runs these tests again as "nobody" (setpriv) in a home of its own.
// Discovery, a fixture extension through unopkg, the GIMP adapter found in
// pluginrc after gimp-console ran, the installed modes, the unit against
// the one the agent's install-user-unit step writes, and the wizard's
// plug-ins page installing the built LibreOffice extension, which soffice
// then loads. Skipped where a host is missing.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AuthUtils.h"
#include "FirstLaunchWizardWindowController.h"
#include "FmProcessFiles.h"
#include "GUserDefaults.h"
#include "InstallerFixtures.h"
#include "PlugIn.h"
#include "PluginInstaller.h"
#include "UiTestSupport.h"
#include "WizardPages.h"

// Each test starts with RanAsNobody, so under root the body is handed to a child process and the
// parent only reports the child's result. The tests then build a PluginInstaller from an
// SLocations that points either at a temporary folder with a catalogue made by Entry, or at the
// program's built resources. They drive it through its public calls and compare its answers with
// files on disk or with what a separate cmake, GIMP, systemd-analyze or soffice process does. The
// last test puts the wizard controller on top, with two small fake views, and looks into /proc to
// see what soffice has loaded. PluginInstaller keeps some state in static calls, so
// forgetComponentsToUpdate brackets the tests that check units.
extern char** environ;

using namespace InstallerFixtures;

namespace
{
const char* const kChildFlag = "FM_REAL_HOSTS_AS_NOBODY";
const char* const kSoffice = "/usr/lib/libreoffice/program/soffice";
const char* const kGimp = "/usr/bin/gimp-2.10";

// In a root process: runs this test again as nobody and reports its result.
// A fixture's SetUp runs in both processes; only the child's test body acts.
// True when it ran (the caller returns then).
bool RanAsNobody()
{
    // Two conditions end the recursion: the child is no longer root, and it carries the flag in
    // its environment. A run started by an ordinary user also gets false here, so the test body
    // then acts directly in that process.
    if (geteuid() != 0 || getenv(kChildFlag) != nullptr)
        return false;
    const struct passwd* nobody = getpwnam("nobody");
    char folder[] = "/tmp/fm-real-hosts-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so folder holds the real name from here on. The chown
    // is needed because mkdtemp makes the folder for its owner alone, and nobody has to use it as
    // HOME and TMPDIR.
    if (nobody == nullptr || mkdtemp(folder) == nullptr || chown(folder, nobody->pw_uid, nobody->pw_gid) != 0)
    {
        ADD_FAILURE() << "no nobody account or folder for it";
        return true;
    }
    // current_test_info is set only while a test runs, so this function must be called from a test
    // body. Suite and name joined by a dot, such as
    // RealHostsTest.AnExtensionGoesInThroughUnopkgAndOutAgain, make a filter that selects just
    // that one test in the child.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = std::string(info->test_suite_name()) + "." + info->name();
    std::error_code error;
    // The link gives the path of the running test binary whatever the working directory or argv[0]
    // was, so the child runs the same build.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    // The shell that system starts opens the log while still root, and the child writes through
    // the descriptor it inherits. --init-groups replaces root's supplementary groups with those of
    // nobody; without it the child would keep group rights an ordinary user does not have.
    const std::string command = std::string("env ") + kChildFlag + "=1 TMPDIR=" + folder + " HOME=" + folder +
                                " setpriv --reuid=nobody --regid=" + std::to_string(nobody->pw_gid) +
                                " --init-groups " + self + " --gtest_filter=" + test + " > " + folder + "/log 2>&1";
    const int status = system(command.c_str());
    // The log has to be read before the folder that holds it is removed on the next line.
    const std::string log = Read(std::string(folder) + "/log");
    std::filesystem::remove_all(folder);
    EXPECT_EQ(0, status) << log;
    // A skipped test exits with 0, so the status alone would show it as passed here; the marker in
    // the log tells the two apart. GTEST_SKIP returns from the enclosing function without a value,
    // which a function returning bool does not allow, hence the lambda. The caller still returns,
    // because the result below is true.
    if (status == 0 && log.find("[  SKIPPED ]") != std::string::npos)
        [&] { GTEST_SKIP() << "skipped as nobody:\n" << log; }();
    return true;
}

// Builds a minimal extension archive and returns its path. The path is the same for every version,
// so a second call with another version replaces the package that a catalogue entry already names.
// Only EXPECT can be used inside, as ASSERT needs a function returning void.
std::string MakePackage(const std::string& folder, const std::string& version)
{
    Write(folder + "/pkg/description.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<description xmlns=\"http://openoffice.org/extensions/description/2006\">"
          "<identifier value=\"com.corvanta.test.Fixture\"/><version value=\"" +
              version + "\"/></description>\n");
    Write(folder + "/pkg/META-INF/manifest.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
          "xmlns:manifest=\"http://openoffice.org/2001/manifest\"/>\n");
    const std::string oxt = folder + "/PluginFiles/Fixture.oxt";
    std::filesystem::create_directories(folder + "/PluginFiles");
    // The old archive goes first, so that a failed tar cannot leave the former version at this
    // path.
    std::filesystem::remove(oxt);
    // The cd makes the names in the archive relative to pkg, so that description.xml lies at the
    // root of the zip, where LibreOffice looks for it. The folder is put between single quotes for
    // the shell and must therefore hold none itself.
    EXPECT_EQ(0, system(("cd '" + folder + "/pkg' && cmake -E tar cf '" + oxt +
                         "' --format=zip description.xml META-INF/manifest.xml")
                            .c_str()));
    return oxt;
}

// Returns one key and dict pair of a catalogue, to be placed inside the outer plist dict. The name
// serves as key, short name and display name at once. Nothing is escaped, so the arguments must
// hold no XML markup characters.
std::string Entry(const std::string& name, const std::string& id, const std::string& version, const std::string& ext,
                  const std::string& executable, const std::string& folder, const std::string& file)
{
    return "<key>" + name + "</key><dict><key>shortName</key><string>" + name +
           "</string><key>hostAppBundleIdentifier</key><string>" + id + "</string><key>hostAppVersion</key><string>" +
           version + "</string><key>hostAppDisplayName</key><string>" + name +
           "</string><key>hostAppFileExtension</key><string>" + ext + "</string><key>hostAppExecutable</key><string>" +
           executable + "</string><key>pluginFolder</key><string>" + folder +
           "</string><key>pluginFiles</key><array><string>" + file + "</string></array></dict>";
}

// An installer over the build's own resources (the unit template among
// them) for the agent at that path, with an empty catalogue below root.
std::shared_ptr<PluginInstaller> InstallerOverTheProgramsResources(const std::string& root, const std::string& agent)
{
    PluginInstaller::forgetComponentsToUpdate();
    PluginInstaller::SLocations locations;
    locations.resourcesFolder = FM_UI_INSTALLER_RESOURCES;
    locations.agentPath = agent;
    // The second argument of create names the folder that HostApp.plist is read from, so the empty
    // catalogue is written there first. It keeps the program's real plug-ins out of the unit
    // tests.
    Write(root + "/plugins/HostApp.plist", "<plist><dict/></plist>");
    return PluginInstaller::create(locations, root + "/plugins");
}

TEST(RealHostsTest, DiscoveryAnswersTheInstalledVersions)
{
    if (RanAsNobody())
        return;
    if (access(kSoffice, X_OK) != 0 || access(kGimp, X_OK) != 0)
        GTEST_SKIP() << "LibreOffice or GIMP is not installed";
    // The search is given the short version while appBundleVersion reports what the program itself
    // has: asking for 2.10 has to find the GIMP whose version reads 2.10.34. Comparing with a
    // vector of one path also fails when the same program is answered twice.
    const auto lo = PluginInstaller::findAppPaths("odt", "org.libreoffice.LibreOffice", "7.4", "soffice", "");
    ASSERT_EQ(std::vector<std::string>{kSoffice}, lo);
    EXPECT_EQ("7.4", PluginInstaller::appBundleVersion(kSoffice)->version);
    const auto gimp = PluginInstaller::findAppPaths("xcf", "org.gimp.GIMP", "2.10", "gimp-2.10", "");
    ASSERT_EQ(std::vector<std::string>{kGimp}, gimp);
    EXPECT_EQ("2.10.34", PluginInstaller::appBundleVersion(kGimp)->version);
}

TEST(RealHostsTest, AnExtensionGoesInThroughUnopkgAndOutAgain)
{
    if (RanAsNobody())
        return;
    if (access(kSoffice, X_OK) != 0)
        GTEST_SKIP() << "LibreOffice is not installed";
    const std::string root = FmTestMakeTempFolder("lo-real");
    MakePackage(root, "1.0");
    PluginInstaller::SLocations locations;
    locations.resourcesFolder = root;
    // create is called below without a catalogue folder, and the catalogue is then taken from
    // PluginFiles below resourcesFolder, next to the package. $UNOPKG is passed on literally,
    // since no shell sees this string; it stands where other entries name a target folder.
    Write(root + "/PluginFiles/HostApp.plist",
          "<plist><dict>" +
              Entry("Fixture", "org.libreoffice.LibreOffice", "7.4", "odt", "soffice", "$UNOPKG", "Fixture.oxt") +
              "</dict></plist>");
    auto installer = PluginInstaller::create(locations);
    ASSERT_TRUE(installer);
    const auto plugins = installer->allPlugins();
    ASSERT_EQ(1u, plugins.size());
    const PlugInPtr plugin = plugins[0];
    ASSERT_TRUE(plugin->hostApplicationIsInstalled());
    EXPECT_FALSE(plugin->isInstalled());
    ASSERT_TRUE(installer->installPlugin(plugin));
    EXPECT_TRUE(plugin->isInstalled());
    EXPECT_EQ("1.0", plugin->pluginVersion());
    // The package at the catalogue's path now says 1.1 while LibreOffice still holds 1.0, which is
    // the difference needsUpgrade has to notice without a new installer.
    MakePackage(root, "1.1");
    EXPECT_TRUE(plugin->needsUpgrade());
    ASSERT_TRUE(installer->uninstallPlugin(plugin));
    EXPECT_FALSE(plugin->isInstalled());
    // The state is checked a second time after a refresh, so the test does not rest only on what
    // uninstallPlugin left in the object.
    plugin->refreshExtensionState();
    EXPECT_FALSE(plugin->isInstalled());
}

TEST(RealHostsTest, TheGimpAdapterIsInPluginrcWithItsModes)
{
    if (RanAsNobody())
        return;
    if (access("/usr/bin/gimp-console-2.10", X_OK) != 0 ||
        access(FM_GIMP_PLUGIN_FOLDER "/CorvantaAutoActivationGIMP210", X_OK) != 0)
        GTEST_SKIP() << "GIMP or the built adapter is missing";
    const std::string root = FmTestMakeTempFolder("gimp-real");
    std::filesystem::create_directories(root + "/PluginFiles");
    // The copy is given the very name that the entry below lists as its plug-in file, whatever the
    // build folder is called. The whole folder is copied because the adapter consists of more than
    // its executable, Info.plist among the rest.
    std::filesystem::copy(FM_GIMP_PLUGIN_FOLDER, root + "/PluginFiles/CorvantaAutoActivationGIMP210",
                          std::filesystem::copy_options::recursive);
    PluginInstaller::SLocations locations;
    locations.resourcesFolder = root;
    Write(root + "/PluginFiles/HostApp.plist", "<plist><dict>" +
                                                   Entry("Adapter", "org.gimp.GIMP", "2.10", "xcf", "gimp-2.10",
                                                         "$GIMPDIR/plug-ins", "CorvantaAutoActivationGIMP210") +
                                                   "</dict></plist>");
    auto installer = PluginInstaller::create(locations);
    const auto plugins = installer->allPlugins();
    ASSERT_EQ(1u, plugins.size());
    ASSERT_TRUE(installer->installPlugin(plugins[0]));
    // This is the folder $GIMPDIR in the entry above has to resolve to. XDG_CONFIG_HOME must be
    // set by the time this line runs, as the path is built from it.
    const std::string gimpDir = std::string(getenv("XDG_CONFIG_HOME")) + "/GIMP/2.10";
    const std::string program = gimpDir + "/plug-ins/CorvantaAutoActivationGIMP210/CorvantaAutoActivationGIMP210";
    struct stat info
    {
    };
    ASSERT_EQ(0, stat(program.c_str(), &info));
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so the mode has
    // to be exactly 0755 and an extra special bit fails the test as well.
    EXPECT_EQ(0755u, info.st_mode & 07777);
    ASSERT_EQ(0, stat((gimpDir + "/plug-ins/CorvantaAutoActivationGIMP210/Info.plist").c_str(), &info));
    EXPECT_EQ(0644u, info.st_mode & 07777);
    // GIMP queries new plug-ins at start and records them in pluginrc, so one run without
    // interface, data or fonts that quits at once is enough. The single quotes keep the shell from
    // reading the parentheses.
    ASSERT_EQ(0, system("gimp-console-2.10 -i -d -f -b '(gimp-quit 0)' > /dev/null 2>&1"));
    EXPECT_NE(std::string::npos, Read(gimpDir + "/pluginrc").find("CorvantaAutoActivationGIMP210"));
}

// The installed unit as cmake --install writes it, then the agent's
// install-user-unit step, under prefixes whose names the unit must quote:
// the step takes the installed agent and writes the unit the GUI wants.
TEST(RealHostsTest, TheUnitEqualsTheOneInstallUserUnitWrites)
{
    if (RanAsNobody())
        return;
    const std::string root = FmTestMakeTempFolder("unit");
    const bool resources = std::filesystem::exists(std::string(FM_UI_INSTALLER_RESOURCES) + "/typewarden.service.in");
    // The names grow harder: a semicolon separates list items in CMake and commands in systemd, a
    // space splits words in the unit, and %h is a systemd specifier for the home folder. Both
    // cmake scripts have to carry such a path through unchanged.
    for (const char* prefix : {"prefix", "pre;fix", "My Fonts;100%h"})
    {
        SCOPED_TRACE(prefix);
        const std::string folder = root + "/" + prefix;
        const std::string agent = folder + "/libexec/corvanta/Typewarden";
        Write(agent, "#!/bin/sh\n", true);
        const std::string unit = folder + "/lib/systemd/user/typewarden.service";
        std::string output;
        // The -D definitions must stand before -P, because cmake defines them for the script only
        // in that order.
        ASSERT_TRUE(AuthUtils::executeTool(
            "cmake", nullptr,
            {"-DAGENT_PATH=" + agent, "-DEXIT_ALREADY_RUNNING=3", "-DEXIT_START_REFUSED=5",
             "-DTEMPLATE=" FM_TYPEWARDEN_UNIT_TEMPLATE, "-DOUTPUT=" + unit, "-P", FM_CONFIGURE_USER_UNIT_SCRIPT},
            nullptr, &output))
            << output;
        // Whatever unit an earlier round or test left is removed, so the text read below can only
        // come from this run of the install step.
        std::filesystem::remove(PluginInstaller::unitFilePath());
        ASSERT_TRUE(AuthUtils::executeTool("cmake", nullptr, {"-DUNIT_FILE=" + unit, "-P", FM_INSTALL_USER_UNIT_SCRIPT},
                                           nullptr, &output))
            << output;
        EXPECT_EQ(Read(unit), Read(PluginInstaller::unitFilePath()));
        // Without the built resources the GUI's side cannot be compared, but the two cmake steps
        // still are, for every prefix. That is why the skip is reported after the loop and not at
        // the top.
        if (!resources)
            continue;
        auto installer = InstallerOverTheProgramsResources(root, agent);
        ASSERT_TRUE(installer);
        // value_or turns a refused unit into an empty text, which shows up as a plain mismatch
        // with the installed file. As both texts are equal, the installer must then find nothing
        // left to update.
        EXPECT_EQ(Read(PluginInstaller::unitFilePath()), installer->wantedUnitText().value_or(""));
        EXPECT_TRUE(installer->externalComponentsToUpdate().empty());
    }
    PluginInstaller::forgetComponentsToUpdate();
    if (!resources)
        GTEST_SKIP() << "the program's resources are not built";
}

// The agent installed under a folder whose name systemd would split or
// expand: the GUI's unit and the installed one name it as one word, equal
// byte for byte, and systemd-analyze (where it exists) finds the program.
// Paths systemd cannot start a program from, and control characters that
// would start a line of their own, get no unit from either.
TEST(RealHostsTest, TheUnitStartsTheAgentFromAFolderOfAnyName)
{
    if (RanAsNobody())
        return;
    if (!std::filesystem::exists(std::string(FM_UI_INSTALLER_RESOURCES) + "/typewarden.service.in"))
        GTEST_SKIP() << "the program's resources are not built";
    const std::string root = FmTestMakeTempFolder("unitpaths");
    const bool verify = access("/usr/bin/systemd-analyze", X_OK) == 0;
    // In the expected lines @ is only this table's placeholder for the root folder, not systemd's
    // prefix of that sign. For 100%h under a root of /tmp/r the line becomes
    // ExecStart="/tmp/r/100%%h/Typewarden" -standalone, where systemd reads %% as one percent
    // sign. A dollar sign alone calls for no quotes and is not doubled.
    const struct
    {
        const char* folder;
        const char* execStart;  // nullptr: refused
    } cases[] = {
        {"plain", "ExecStart=@/plain/Typewarden -standalone"},
        {"My Fonts", "ExecStart=\"@/My Fonts/Typewarden\" -standalone"},
        {"100%h", "ExecStart=\"@/100%%h/Typewarden\" -standalone"},
        {"a;b", "ExecStart=\"@/a;b/Typewarden\" -standalone"},
        {"cost$HOME", "ExecStart=@/cost$HOME/Typewarden -standalone"},
        {"it's", nullptr},
        {"say \"hi\"", nullptr},
        {"back\\slash", nullptr},
        {"line\nExecStartPre=/bin/false", nullptr},
        {"tab\there", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder);
        const std::string folder = root + "/" + c.folder;
        const std::string agent = folder + "/Typewarden";
        Write(agent, "#!/bin/sh\n", true);
        auto installer = InstallerOverTheProgramsResources(root, agent);
        ASSERT_TRUE(installer);
        const std::optional<std::string> wanted = installer->wantedUnitText();
        // The install step's own script, as cmake --install runs it.
        const std::string installed = root + "/installed.service";
        // Every case writes to the same file. Without the removal, the unit of the last accepted
        // case would still be there when a refused case checks that no file was made.
        std::filesystem::remove(installed);
        std::string output;
        const bool configured = AuthUtils::executeTool(
            "cmake", nullptr,
            {"-DAGENT_PATH=" + agent, "-DEXIT_ALREADY_RUNNING=3", "-DEXIT_START_REFUSED=5",
             "-DTEMPLATE=" FM_TYPEWARDEN_UNIT_TEMPLATE, "-DOUTPUT=" + installed, "-P", FM_CONFIGURE_USER_UNIT_SCRIPT},
            nullptr, &output);
        if (c.execStart == nullptr)
        {
            EXPECT_FALSE(wanted);
            EXPECT_FALSE(configured);
            EXPECT_FALSE(std::filesystem::exists(installed));
            // The installer may still list other components; what counts is that none of them
            // would be written to the unit's path.
            for (const auto& [source, destination] : installer->externalComponentsToUpdate())
                EXPECT_NE(PluginInstaller::unitFilePath(), destination);
            continue;
        }
        ASSERT_TRUE(wanted);
        ASSERT_TRUE(configured) << output;
        EXPECT_EQ(Read(installed), *wanted);
        std::string line = c.execStart;
        line.replace(line.find('@'), 1, root);
        // The newlines on both sides demand the complete line, so a further argument or a prefix
        // before ExecStart fails the test too.
        EXPECT_NE(std::string::npos, wanted->find("\n" + line + "\n")) << *wanted;
        if (verify)
        {
            std::string verified;
            EXPECT_TRUE(AuthUtils::executeTool("/usr/bin/systemd-analyze", nullptr, {"--user", "verify", installed},
                                               nullptr, &verified))
                << verified;
        }
    }
    // The call is static and so not tied to one installer. What the last case left concerns a stub
    // agent in a temporary folder and should not reach a later test in this process.
    PluginInstaller::forgetComponentsToUpdate();
}

// ---- The wizard's plug-ins page with the real installer and LibreOffice ----

class PluginBoxes : public IWizardPluginsView
{
public:
    void setCheckbox(const std::string& identifier, bool, bool on) override { states[identifier] = on ? 1 : 0; }
    int checkboxState(const std::string& identifier) const override
    {
        const auto it = states.find(identifier);
        return it == states.end() ? 0 : it->second;
    }
    void setProgressShown(bool) override {}
    void showInstallFailures(const std::vector<std::string>& hosts, const std::string&) override { failures = hosts; }
    std::map<std::string, int> states;
    std::vector<std::string> failures;
};

// A window without a screen: the calls that only affect the display do nothing, while the three
// buttons are real state objects that the controller changes and the test reads afterwards.
class WizardFrame : public IFirstLaunchWizardView
{
public:
    void setHeadline(const std::string&) override {}
    void placePageView(WizardViewController&) override {}
    void focusContinueButton() override {}
    void showCentered() override {}
    void close() override {}
    IWizardButton& cancelButton() override { return cancel; }
    IWizardButton& backButton() override { return back; }
    IWizardButton& continueButton() override { return cont; }
    GWizardButtonState cancel, back, cont;
};

// The process group leader's group: every process soffice starts.
std::vector<pid_t> GroupMembers(pid_t group)
{
    std::vector<pid_t> members;
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        const std::string name = entry.path().filename().string();
        // Only the numeric names in /proc are processes; the check also keeps stoi from meeting a
        // name such as meminfo.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = FmReadProcessFile(static_cast<pid_t>(std::stoi(name)), "stat");
        // pid (comm) state ppid pgrp ...: the name may hold spaces, so after its ')'.
        const size_t close = stat.rfind(')');
        int ppid = 0, pgrp = 0;
        char state = 0;
        // A line such as "812 (soffice.bin) S 800 800" gives S, parent 800 and group 800. The last
        // closing bracket is used because the name may contain one itself. A process whose stat
        // text has no bracket, for example an empty text, is passed over.
        if (close != std::string::npos && sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &ppid, &pgrp) == 3 &&
            pgrp == group)
            members.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return members;
}

// Whether a process of soffice's group maps a file whose path holds both texts.
bool SofficeMaps(pid_t group, const std::string& folder, const std::string& file)
{
    // The whole group is searched because the soffice that gets started is a launcher, and the
    // office itself runs in a process below it. Both texts must be on one line of maps, which
    // means in the path of one mapped file.
    for (pid_t pid : GroupMembers(group))
    {
        std::istringstream maps(FmReadProcessFile(pid, "maps"));
        for (std::string line; std::getline(maps, line);)
            if (line.find(folder) != std::string::npos && line.find(file) != std::string::npos)
                return true;
    }
    return false;
}

class RealHostsWizardTest : public UiServicesTest
{
};

TEST_F(RealHostsWizardTest, ThePluginsPageInstallsTheExtensionWhereSofficeLoadsIt)
{
    if (RanAsNobody())
        return;
    const std::string resources = FM_UI_INSTALLER_RESOURCES;
    if (access(kSoffice, X_OK) != 0)
        GTEST_SKIP() << "LibreOffice is not installed";
    if (!std::filesystem::exists(resources + "/PluginFiles/CorvantaFontManagementLO74.oxt"))
        GTEST_SKIP() << "the program's resources hold no LibreOffice extension";
    const std::string lo = WizardPluginsViewController::kLibreOfficeBundleID;
    const std::string gimp = WizardPluginsViewController::kGimpBundleID;
    (void)GUserDefaults::Standard().Remove(FirstLaunchWizardWindowController::kWizardPageKey);

    // The program's own catalogue and packages, as the wizard gets them.
    PluginInstaller::SLocations locations;
    locations.resourcesFolder = resources;
    auto installer = PluginInstaller::create(locations);
    ASSERT_TRUE(installer);
    PluginBoxes boxes;
    auto page = std::make_shared<WizardPluginsViewController>(boxes);
    auto frame = std::make_shared<WizardFrame>();
    // The second page is a bare one that exists only so that Continue has somewhere to go;
    // reaching index 1 is later the sign that the plug-ins page has finished. The page holds boxes
    // by reference, so boxes is declared before it and outlives it.
    FirstLaunchWizardWindowController wizard(frame, {page, std::make_shared<WizardViewController>()});
    wizard.setPluginInstaller(installer);
    wizard.windowDidLoad();
    // Continue becoming enabled marks the page as ready, so the boxes are read only after that. A
    // box missing from the map would be inserted as 0 by the next line and fail there.
    ASSERT_TRUE(TurnUntil([&] { return frame->cont.isEnabled(); }, 60000));
    ASSERT_EQ(1, boxes.states[lo]) << "LibreOffice was not found";
    const std::vector<PlugInPtr> plugins = page->pluginsByIdentifier().at(lo);
    ASSERT_EQ(1u, plugins.size());
    const PlugInPtr extension = plugins.front();
    EXPECT_FALSE(extension->isInstalled());

    // Only LibreOffice's box on: Continue installs the extension, then moves on.
    boxes.states[gimp] = 0;
    // The map was changed behind the page's back, so the page has to be told that a box was
    // toggled before the button's title can follow.
    page->toggleCheckbox();
    EXPECT_EQ("UpdateInstallButton", frame->cont.title());
    wizard.continueButtonPressed();
    // The wait is three times as long as the first one, since a real unopkg run lies between the
    // click and the next page.
    ASSERT_TRUE(TurnUntil([&] { return wizard.currentPageIndex() == 1u; }, 180000));
    EXPECT_TRUE(extension->isInstalled());
    EXPECT_EQ("1.0.0", extension->pluginVersion());
    EXPECT_TRUE(mAlerts->Shown().empty());

    // soffice, started as the user with no other setting, loads the
    // extension's component from the user's own profile.
    const std::string profile = std::string(getenv("XDG_CONFIG_HOME")) + "/libreoffice/4/user/uno_packages/";
    std::vector<std::string> words = {kSoffice,      "--headless",    "--invisible", "--nologo",
                                      "--norestore", "--nolockcheck", "--nodefault"};
    // posix_spawn wants writable, null-terminated char pointers. These point into the strings of
    // words, which must not be changed or resized until the spawn is done.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Descriptor 1 must already point to /dev/null when it is duplicated onto 2, so this action
    // comes after the two opens.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The attributes put soffice into a process group of its own, whose number equals its pid.
    // Both the search through the group and the kill of the whole group below depend on that.
    const FmOwnGroupSpawnAttributes group;
    pid_t soffice = -1;
    ASSERT_EQ(0, posix_spawn(&soffice, kSoffice, &actions, group.Get(), argv.data(), environ));
    posix_spawn_file_actions_destroy(&actions);
    bool loaded = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The library appears in maps only once soffice has got far enough to load it, so the search
    // is repeated every 100 ms for up to 60 seconds and ends early on success.
    while (!loaded && std::chrono::steady_clock::now() < end)
    {
        loaded = SofficeMaps(soffice, profile, "/libCorvantaFontManagementLO74.so");
        if (!loaded)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The negative pid reaches the whole group, so the processes the launcher started end too;
    // waitpid then collects the launcher. This comes before the check of the result, and no ASSERT
    // may stand between the spawn and this line, as its early return would leave soffice running.
    kill(-soffice, SIGKILL);
    (void)waitpid(soffice, nullptr, 0);
    EXPECT_TRUE(loaded) << "soffice did not load the extension from " << profile;
}
}  // namespace
