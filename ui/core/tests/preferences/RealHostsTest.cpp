// The installer against the real LibreOffice 7.4 and GIMP 2.10 of the
// machine, as an ordinary user in a sandboxed home: a root test process
// runs these tests again as "nobody" (setpriv) in a home of its own.
// Discovery, a fixture extension through unopkg, the GIMP adapter found in
// pluginrc after gimp-console ran, the installed modes, and the unit against
// the one the agent's install-user-unit step writes. Skipped where a host is
// missing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "InstallerFixtures.h"
#include "PluginInstaller.h"

using namespace InstallerFixtures;

namespace
{
const char* const kChildFlag = "FM_REAL_HOSTS_AS_NOBODY";
const char* const kSoffice = "/usr/lib/libreoffice/program/soffice";
const char* const kGimp = "/usr/bin/gimp-2.10";

// In a root process: runs this test again as nobody and reports its result.
// True when it ran (the caller returns then).
bool RanAsNobody()
{
    if (geteuid() != 0 || getenv(kChildFlag) != nullptr)
        return false;
    const struct passwd* nobody = getpwnam("nobody");
    char folder[] = "/tmp/fm-real-hosts-XXXXXX";
    if (nobody == nullptr || mkdtemp(folder) == nullptr || chown(folder, nobody->pw_uid, nobody->pw_gid) != 0)
    {
        ADD_FAILURE() << "no nobody account or folder for it";
        return true;
    }
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const std::string command = std::string("env ") + kChildFlag + "=1 TMPDIR=" + folder + " HOME=" + folder +
                                " setpriv --reuid=nobody --regid=" + std::to_string(nobody->pw_gid) +
                                " --init-groups " + self + " --gtest_filter=RealHostsTest." + test + " > " + folder +
                                "/log 2>&1";
    const int status = system(command.c_str());
    const std::string log = Read(std::string(folder) + "/log");
    std::filesystem::remove_all(folder);
    EXPECT_EQ(0, status) << log;
    if (status == 0 && log.find("[  SKIPPED ]") != std::string::npos)
        [&] { GTEST_SKIP() << "skipped as nobody:\n" << log; }();
    return true;
}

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
    std::filesystem::remove(oxt);
    EXPECT_EQ(0, system(("cd '" + folder + "/pkg' && cmake -E tar cf '" + oxt +
                         "' --format=zip description.xml META-INF/manifest.xml")
                            .c_str()));
    return oxt;
}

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

TEST(RealHostsTest, DiscoveryAnswersTheInstalledVersions)
{
    if (RanAsNobody())
        return;
    if (access(kSoffice, X_OK) != 0 || access(kGimp, X_OK) != 0)
        GTEST_SKIP() << "LibreOffice or GIMP is not installed";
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
    MakePackage(root, "1.1");
    EXPECT_TRUE(plugin->needsUpgrade());
    ASSERT_TRUE(installer->uninstallPlugin(plugin));
    EXPECT_FALSE(plugin->isInstalled());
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
    const std::string gimpDir = std::string(getenv("XDG_CONFIG_HOME")) + "/GIMP/2.10";
    const std::string program = gimpDir + "/plug-ins/CorvantaAutoActivationGIMP210/CorvantaAutoActivationGIMP210";
    struct stat info
    {
    };
    ASSERT_EQ(0, stat(program.c_str(), &info));
    EXPECT_EQ(0755u, info.st_mode & 07777);
    ASSERT_EQ(0, stat((gimpDir + "/plug-ins/CorvantaAutoActivationGIMP210/Info.plist").c_str(), &info));
    EXPECT_EQ(0644u, info.st_mode & 07777);
    ASSERT_EQ(0, system("gimp-console-2.10 -i -d -f -b '(gimp-quit 0)' > /dev/null 2>&1"));
    EXPECT_NE(std::string::npos, Read(gimpDir + "/pluginrc").find("CorvantaAutoActivationGIMP210"));
}

TEST(RealHostsTest, TheUnitEqualsTheOneInstallUserUnitWrites)
{
    if (RanAsNobody())
        return;
    const std::string root = FmTestMakeTempFolder("unit");
    const std::string agent = root + "/prefix/libexec/corvanta/Typewarden";
    Write(agent, "#!/bin/sh\n", true);
    // The installed unit as cmake --install makes it, then the agent's step.
    Write(root + "/configure.cmake",
          "configure_file(\"" FM_TYPEWARDEN_UNIT_TEMPLATE "\" \"" + root + "/typewarden.service\" @ONLY)\n");
    ASSERT_EQ(0, system(("cmake -DFM_TYPEWARDEN_INSTALLED_PATH=" + agent +
                         " -DFM_TYPEWARDEN_EXIT_ALREADY_RUNNING=3 -P " + root + "/configure.cmake")
                            .c_str()));
    ASSERT_EQ(
        0, system(("cmake -DUNIT_FILE=" + root + "/typewarden.service -P " FM_INSTALL_USER_UNIT_SCRIPT " > /dev/null")
                      .c_str()));
    if (!std::filesystem::exists(std::string(FM_UI_INSTALLER_RESOURCES) + "/typewarden.service.in"))
        GTEST_SKIP() << "the program's resources are not built";
    PluginInstaller::forgetComponentsToUpdate();
    PluginInstaller::SLocations locations;
    locations.resourcesFolder = FM_UI_INSTALLER_RESOURCES;
    locations.agentPath = agent;
    Write(root + "/plugins/HostApp.plist", "<plist><dict/></plist>");
    auto installer = PluginInstaller::create(locations, root + "/plugins");
    ASSERT_TRUE(installer);
    EXPECT_EQ(Read(PluginInstaller::unitFilePath()), installer->wantedUnitText().value_or(""));
    EXPECT_TRUE(installer->externalComponentsToUpdate().empty());
    PluginInstaller::forgetComponentsToUpdate();
}
}  // namespace
