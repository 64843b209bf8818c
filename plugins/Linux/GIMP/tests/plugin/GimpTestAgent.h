#pragma once

// What the GIMP tests and benchmarks set up around GIMP: the real agent in
// the sandbox, started from a folder laid out as an installed prefix (the
// interface library and the dialog library, with its scripted dialog
// program, beside it); a library holding two faces that no fontconfig
// folder holds (DejaVu files under names of the tests' own); the plug-ins'
// preferences; and SVG files naming those faces.

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FmAgentPidFile.h"
#include "FmProcessFiles.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "SfTestFonts.h"

extern char** environ;

const char* const kSvgFamily = "Corvanta Svg Serif";
const char* const kSvgFace = "CorvantaSvgSerif";
const char* const kTextFamily = "Corvanta Gimp Sans";
const char* const kTextFace = "CorvantaGimpSans";

inline std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline int Run(const std::string& command)
{
    return std::system(command.c_str());
}

inline std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char chunk[4096];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0)
            out.append(chunk, n);
        ::pclose(pipe);
    }
    return out;
}

// Whether a fresh fontconfig view has a face of that PostScript name.
inline bool FaceIsActive(const char* postScriptName)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postScriptName));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    const bool active = fonts != nullptr && fonts->nfont > 0;
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return active;
}

// A DejaVu face under a family and PostScript name of the test's own (its
// typographic family too, which fontconfig lists first).
inline void WriteRenamedFace(const std::string& source, const std::string& path, const std::string& family,
                             const std::string& postScriptName)
{
    auto wide = [](const std::string& text) { return std::u32string(text.begin(), text.end()); };
    SfWriteFile(path,
                SfWithNameTexts(SfReadFile(SfDejaVuFolder() + source),
                                {{1, wide(family)}, {4, wide(family)}, {6, wide(postScriptName)}, {16, wide(family)}}));
}

inline std::string Svg(const std::string& family, bool withFontList)
{
    std::string metadata;
    if (withFontList)
        metadata =
            "<metadata><?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
            "xmlns:xmpTPg=\"http://ns.adobe.com/xap/1.0/t/pg/\" "
            "xmlns:stFnt=\"http://ns.adobe.com/xap/1.0/sType/Font#\"><xmpTPg:Fonts><rdf:Bag><rdf:li "
            "rdf:parseType=\"Resource\"><stFnt:fontName>" +
            std::string(kSvgFace) + "</stFnt:fontName><stFnt:fontFamily>" + family +
            "</stFnt:fontFamily></rdf:li></rdf:Bag></xmpTPg:Fonts></rdf:Description></rdf:RDF>"
            "</x:xmpmeta><?xpacket end=\"w\"?></metadata>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" "
           "height=\"80\" viewBox=\"0 0 240 80\">" +
           metadata + "<rect width=\"240\" height=\"80\" fill=\"white\"/><text x=\"8\" y=\"58\" font-family=\"" +
           family + "\" font-size=\"44\" fill=\"black\">Glyph</text></svg>\n";
}

// Hides the system's own copies of the font files from fontconfig (this
// process's and the programs it starts): the library's copies, once
// activated, are then the only ones.
inline void HideSystemCopies(const std::string& folder, const std::vector<std::string>& paths)
{
    std::string globs;
    for (const std::string& path : paths)
        globs += "<glob>" + path.substr(0, path.rfind('/')) + "/*</glob>";
    const std::string conf = folder + "/hide-system-copies.conf";
    Write(conf,
          "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>"
          "<cachedir prefix=\"xdg\">fontconfig</cachedir><include ignore_missing=\"yes\">/etc/fonts/fonts.conf"
          "</include><selectfont><rejectfont>" +
              globs + "</rejectfont></selectfont></fontconfig>\n");
    ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
}

// The lines GIMP said, or why not.
inline std::string Said(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

inline bool Says(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class GimpTestAgent
{
public:
    // Lays out the agent's folder, starts the agent, makes the library with
    // both faces and writes the preferences; false when a step failed.
    bool Start(const std::string& folder)
    {
        mFolder = folder;
        const std::string typewarden = FM_TYPEWARDEN_PATH;
        const std::string bin = typewarden.substr(0, typewarden.rfind('/'));
        mAgentFolder = mFolder + "/prefix";
        mWhy = "the agent's folder";
        if (Run("mkdir -p '" + mAgentFolder + "/PluginFiles' && cp '" FM_TYPEWARDEN_PATH "' '" + mAgentFolder +
                "/Typewarden' && cp '" + bin + "/Shapeforge' '" + mAgentFolder + "/' && cp -r '" + bin +
                "/CorvantaPluginInterface.framework' '" + mAgentFolder + "/' && cp -r '" + bin +
                "/PluginFiles/CorvantaPlugins.framework' '" + mAgentFolder +
                "/PluginFiles/' && cp '" FM_PLUGINS_SCRIPTED_UI_PATH "' '" + mAgentFolder +
                "/PluginFiles/CorvantaPlugins.framework/CorvantaPluginsUI'") != 0)
            return false;
        Write(mFolder + "/script", "MessageBox button 1\n");
        ::setenv("CPF_SCRIPTED_UI_SCRIPT", (mFolder + "/script").c_str(), 1);
        ::setenv("CPF_SCRIPTED_UI_LOG", (mFolder + "/requests").c_str(), 1);
        mWhy = "the agent's start";
        if (!Launch())
            return false;
        WriteRenamedFace("DejaVuSerif.ttf", mFolder + "/svg-face.ttf", kSvgFamily, kSvgFace);
        WriteRenamedFace("DejaVuSansMono.ttf", mFolder + "/text-face.ttf", kTextFamily, kTextFace);
        mWhy = "the library";
        mLibrary = CreateLibrary("GIMP");
        if (mLibrary <= 0 || Fontctl("-addFonts paths=" + mFolder + "/svg-face.ttf," + mFolder +
                                     "/text-face.ttf targetworkgroupid=" + std::to_string(mLibrary)) != 0)
            return false;
        mWhy = "the preferences";
        return WritePreferences();
    }

    // Starts the laid-out agent and waits until it serves: at Start, and
    // again after Kill.
    bool Launch()
    {
        const std::string agent = mAgentFolder + "/Typewarden";
        char* argv[] = {const_cast<char*>(agent.c_str()), const_cast<char*>("-standalone"), nullptr};
        // Tests stop the agent: a group of its own (FmOwnGroupSpawnAttributes).
        const FmOwnGroupSpawnAttributes group;
        return ::posix_spawn(&mAgent, agent.c_str(), nullptr, group.Get(), argv, environ) == 0 &&
               EventuallyTrue([&] { return Fontctl("-getWorkgroups") == 0; }, 30000);
    }

    // The agent's process id; -1 when none runs.
    pid_t Pid() const { return mAgent; }

    // The step Start failed at.
    const std::string& Why() const { return mWhy; }

    void Stop()
    {
        if (mAgent <= 0)
            return;
        // A test that stopped it and failed before resuming it.
        ::kill(mAgent, SIGCONT);
        ::kill(mAgent, SIGTERM);
        if (!EventuallyTrue([&] { return Ended(); }, 30000))
        {
            ::kill(mAgent, SIGKILL);
            ::waitpid(mAgent, nullptr, 0);
        }
        mAgent = -1;
    }

    // Sends the agent a signal (SIGSTOP, SIGCONT); false without one. A stop
    // returns once every thread of the agent has stopped, between its writes.
    bool Signal(int signal)
    {
        return mAgent > 0 && (signal == SIGSTOP ? FmStopProcessBetweenWrites(mAgent) : ::kill(mAgent, signal) == 0);
    }

    // The agent ends at once, as a crash would end it.
    void Kill()
    {
        if (mAgent <= 0)
            return;
        ::kill(mAgent, SIGKILL);
        ::waitpid(mAgent, nullptr, 0);
        (void)EventuallyTrue([&] { return Ended(); }, 5000);
        mAgent = -1;
    }

    // Takes the agent the plug-in relaunched, by its pid file, as this one;
    // false when none runs.
    bool AdoptRelaunched()
    {
        const pid_t pid = FmAgentPidOfProgram(
            Read(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/corvanta/Typewarden.pid"), mAgentFolder + "/Typewarden");
        if (pid <= 0 || ::kill(pid, 0) != 0)
            return false;
        mAgent = pid;
        return true;
    }

    int Fontctl(const std::string& arguments)
    {
        return Run("'" FM_FONTCTL_PATH "' -standalone " + arguments + " > /dev/null 2>&1");
    }

    // Adds the font files to the library; false when fontctl failed.
    bool AddFaces(const std::vector<std::string>& paths)
    {
        std::string list;
        for (const std::string& path : paths)
            list += (list.empty() ? "" : ",") + path;
        return Fontctl("-addFonts 'paths=" + list + "' targetworkgroupid=" + std::to_string(mLibrary)) == 0;
    }

    // Makes a library; its id, or -1.
    int32_t CreateLibrary(const std::string& name)
    {
        const std::string said = Output("'" FM_FONTCTL_PATH "' -standalone -createWorkgroup 'name=" + name + "' 2>&1");
        const std::size_t at = said.find("WorkgroupId = ");
        return at == std::string::npos ? -1 : std::atoi(said.c_str() + at + 14);
    }

    int32_t Library() const { return mLibrary; }

    // The adapter's folder's parent, for GIMP's plug-in path.
    static std::string PluginFolder()
    {
        const std::string plugin = FM_GIMP_PLUGIN_FOLDER;
        return plugin.substr(0, plugin.rfind('/'));
    }

    // Fonts close with their documents, not with GIMP, and the library is
    // chosen: no dialog is needed. With logging the core keeps its log.
    bool WritePreferences(bool logging = false, bool closeFontsAtQuit = false)
    {
        const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/corvanta/plugins";
        if (Run("mkdir -p '" + folder + "'") != 0)
            return false;
        auto flag = [](const char* key, bool on)
        { return std::string("<key>") + key + "</key>" + (on ? "<true/>" : "<false/>"); };
        Write(folder + "/com.corvanta.FontManagement.plugins.GIMP.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + flag("EnablePlugin", true) +
                  flag("EnableGlyphSeal", true) + flag("PickBestMatch", true) + flag("SupportEmbeddedObjects", true) +
                  flag("CloseFontsOnHostAppQuit", closeFontsAtQuit) + flag("CloseFontsOnDocClose", true) +
                  flag("DialogSuppression", true) + flag("EnableLogging", logging) +
                  "<key>CurrentWorkgroup</key><integer>" + std::to_string(mLibrary) + "</integer></dict></plist>\n");
        return true;
    }

private:
    // Whether the agent has ended: reaped, or gone when it is no child (one
    // the plug-in relaunched).
    bool Ended() const { return ::waitpid(mAgent, nullptr, WNOHANG) == mAgent || ::kill(mAgent, 0) != 0; }

    pid_t mAgent = -1;
    int32_t mLibrary = -1;
    std::string mWhy;
    std::string mFolder;
    std::string mAgentFolder;
};
