// CorvantaAutoActivationGIMP210: the GIMP 2.10 plug-in program. GIMP runs it
// once to learn its procedures, then starts its resident extension at
// start-up (GimpExtension) and runs it again for each call of its loaders,
// its PSD writer and its font check. The loaders and the writer are
// registered ahead of GIMP's own handlers for the same files (a priority
// below GIMP's 0): each has the extension activate the file's fonts or write
// its record, and runs GIMP's own handler for the file itself. The check
// reads the image's text layers and has the extension check their fonts.

#include <libgimp/gimp.h>

#include <cstring>
#include <string>
#include <vector>

#include "GCrashReportWriter.h"
#include "GProgramUsage.h"
#include "GimpExtension.h"
#include "GimpImages.h"
#include "PluginTraceLog.h"

namespace
{
struct SFileHandler
{
    const char* procedure;
    const char* extensions;
    const char* prefixes;
    const char* magics;
    const char* mimeTypes;
    // GIMP's own handler, by the file's extension: the first of a list
    // "ext:procedure;..." whose extension matches, else the last.
    const char* gimpProcedures;
};

const SFileHandler kLoaders[] = {
    // GIMP's own files carry the extension's record as a parasite, read
    // before GIMP renders their text layers.
    {"file-corvanta-xcf-load", "xcf", "", "0,string,gimp\\040xcf\\040", "image/x-xcf", "xcf:gimp-xcf-load"},
    {"file-corvanta-svg-load", "svg", "", "", "image/svg+xml", "svg:file-svg-load"},
    {"file-corvanta-pdf-load", "pdf", "", "0,string,%PDF-", "application/pdf", "pdf:file-pdf-load"},
    {"file-corvanta-ps-load", "ps,eps", "", "0,string,%!,0,long,0xc5d0d3c6", "application/postscript",
     "eps:file-eps-load;ps:file-ps-load"},
};
const SFileHandler kPsdWriter = {"file-corvanta-psd-save", "psd", "", "", "image/x-psd", "psd:file-psd-save"};
// Ahead of GIMP's handlers, whose priority is 0.
const gint kPriority = -1;
// The extension's log: the core names it after the host.
const char* const kLogName = "GIMP2.10.log";

const GimpParamDef kLoadParams[] = {{GIMP_PDB_INT32, (gchar*)"run-mode", (gchar*)"The run mode"},
                                    {GIMP_PDB_STRING, (gchar*)"filename", (gchar*)"The file to load"},
                                    {GIMP_PDB_STRING, (gchar*)"raw-filename", (gchar*)"The name entered"}};
const GimpParamDef kLoadReturn[] = {{GIMP_PDB_IMAGE, (gchar*)"image", (gchar*)"Output image"}};
const GimpParamDef kSaveParams[] = {{GIMP_PDB_INT32, (gchar*)"run-mode", (gchar*)"The run mode"},
                                    {GIMP_PDB_IMAGE, (gchar*)"image", (gchar*)"Input image"},
                                    {GIMP_PDB_DRAWABLE, (gchar*)"drawable", (gchar*)"Drawable to save"},
                                    {GIMP_PDB_STRING, (gchar*)"filename", (gchar*)"The file to save to"},
                                    {GIMP_PDB_STRING, (gchar*)"raw-filename", (gchar*)"The name entered"}};
const GimpParamDef kCheckParams[] = {{GIMP_PDB_INT32, (gchar*)"run-mode", (gchar*)"The run mode"},
                                     {GIMP_PDB_IMAGE, (gchar*)"image", (gchar*)"Input image"},
                                     {GIMP_PDB_DRAWABLE, (gchar*)"drawable", (gchar*)"Input drawable"}};

std::string GimpProcedureFor(const SFileHandler& handler, const std::string& path)
{
    const std::string list = handler.gimpProcedures;
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(g_ascii_tolower(c));
    std::string last;
    for (std::size_t at = 0; at < list.size();)
    {
        std::size_t end = list.find(';', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(at, end - at);
        const std::size_t colon = entry.find(':');
        last = entry.substr(colon + 1);
        if (entry.substr(0, colon) == extension)
            return last;
        at = end + 1;
    }
    return last;
}

// gimp_main sets libgimp's own fatal-signal handlers before it calls back,
// so ours go in at the start of each callback, replacing them.
void InstallCrashReportWriter()
{
    GCrashReportWriter::SSettings settings;
    settings.program = "CorvantaAutoActivationGIMP210";
    (void)GCrashReportWriter::Install(settings);
}

void Query()
{
    InstallCrashReportWriter();
    gimp_install_procedure(GimpExtension::kProcedure, "Font auto-activation for the images GIMP opens",
                           "Activates the fonts of files before GIMP opens them and keeps the fonts of open "
                           "images active.",
                           "Corvanta", "Corvanta", "2026", nullptr, nullptr, GIMP_EXTENSION, 0, 0, nullptr, nullptr);
    for (const SFileHandler& loader : kLoaders)
    {
        gimp_install_procedure(loader.procedure, "Activates a file's fonts, then loads it", "", "Corvanta", "Corvanta",
                               "2026", nullptr, nullptr, GIMP_PLUGIN, 3, 1, kLoadParams, kLoadReturn);
        if (*loader.magics != '\0')
            gimp_register_magic_load_handler(loader.procedure, loader.extensions, loader.prefixes, loader.magics);
        else
            gimp_register_load_handler(loader.procedure, loader.extensions, loader.prefixes);
        gimp_register_file_handler_mime(loader.procedure, loader.mimeTypes);
        gimp_register_file_handler_priority(loader.procedure, kPriority);
    }
    gimp_install_procedure(kPsdWriter.procedure, "Saves a PSD file with its font identification record", "", "Corvanta",
                           "Corvanta", "2026", nullptr, "RGB*, GRAY*, INDEXED*", GIMP_PLUGIN, 5, 0, kSaveParams,
                           nullptr);
    gimp_register_save_handler(kPsdWriter.procedure, kPsdWriter.extensions, kPsdWriter.prefixes);
    gimp_register_file_handler_mime(kPsdWriter.procedure, kPsdWriter.mimeTypes);
    gimp_register_file_handler_priority(kPsdWriter.procedure, kPriority);
    const char* const label = "Check Document's Fonts";
    gimp_install_procedure(GimpExtension::kCheckProcedure, label, label, "Corvanta", "Corvanta", "2026", label, "*",
                           GIMP_PLUGIN, 3, 0, kCheckParams, nullptr);
    gimp_plugin_menu_register(GimpExtension::kCheckProcedure, GimpExtension::kMenuPath);
}

GimpParam* Values(gint* count, GimpPDBStatusType status)
{
    static GimpParam values[2];
    values[0].type = GIMP_PDB_STATUS;
    values[0].data.d_status = status;
    *count = 1;
    return values;
}

// The extension's answer (released here) to a call of this process: its
// status. On success the GIMP work it answered is done here, and this
// process's steps go into the extension's log when it keeps one.
GimpPDBStatusType TakeAnswer(GimpParam* answer, gint answered)
{
    const GimpPDBStatusType status = answered > 0 ? answer[0].data.d_status : GIMP_PDB_EXECUTION_ERROR;
    if (answered > 2 && status == GIMP_PDB_SUCCESS)
        GimpExtension::DoGimpWork(answer[2].data.d_string);
    if (answered > 3 && status == GIMP_PDB_SUCCESS && answer[3].data.d_int32 != 0)
    {
        InitLogging(kLogName);
        StartLogging();
    }
    gimp_destroy_params(answer, answered);
    return status;
}

// The loader: fonts first, then GIMP's own loader, whose image is returned.
void Load(const SFileHandler& loader, gint n, const GimpParam* params, gint* count, GimpParam** values)
{
    static GimpParam result[2];
    *values = Values(count, GIMP_PDB_CALLING_ERROR);
    if (n < 3 || params[1].data.d_string == nullptr)
        return;
    const char* path = params[1].data.d_string;
    gint answered = 0;
    // GIMP lists the activated faces before its loader reads the file.
    GimpParam* activation =
        gimp_run_procedure(GimpExtension::kActivateFileProcedure, &answered, GIMP_PDB_STRING, path, GIMP_PDB_END);
    (void)TakeAnswer(activation, answered);
    const std::string gimpLoader = GimpProcedureFor(loader, path);
    OutputIndentedAndFormattedString(0, "Running GIMP's loader '%s' for '%s'", gimpLoader.c_str(), path);
    GimpParam* loaded = gimp_run_procedure2(gimpLoader.c_str(), &answered, 3, params);
    result[0].type = GIMP_PDB_STATUS;
    result[0].data.d_status = answered > 0 ? loaded[0].data.d_status : GIMP_PDB_EXECUTION_ERROR;
    *count = 1;
    if (answered > 1 && loaded[0].data.d_status == GIMP_PDB_SUCCESS)
    {
        result[1].type = GIMP_PDB_IMAGE;
        result[1].data.d_image = loaded[1].data.d_image;
        *count = 2;
    }
    gimp_destroy_params(loaded, answered);
    *values = result;
}

// The PSD writer: GIMP's own, then the record into the file it wrote.
void Save(gint n, const GimpParam* params, gint* count, GimpParam** values)
{
    *values = Values(count, GIMP_PDB_CALLING_ERROR);
    if (n < 5 || params[3].data.d_string == nullptr)
        return;
    gint answered = 0;
    GimpParam* saved =
        gimp_run_procedure2(GimpProcedureFor(kPsdWriter, params[3].data.d_string).c_str(), &answered, n, params);
    const GimpPDBStatusType status = answered > 0 ? saved[0].data.d_status : GIMP_PDB_EXECUTION_ERROR;
    gimp_destroy_params(saved, answered);
    if (status == GIMP_PDB_SUCCESS)
    {
        GimpParam* written =
            gimp_run_procedure(GimpExtension::kWriteRecordProcedure, &answered, GIMP_PDB_IMAGE, params[1].data.d_image,
                               GIMP_PDB_STRING, params[3].data.d_string, GIMP_PDB_END);
        gimp_destroy_params(written, answered);
    }
    *values = Values(count, status);
}

// Check Document's Fonts: the image as it is now goes to the extension,
// whose answer is done with when the command returns: the image's faces
// active and listed by GIMP, its record attached. A check the extension
// could not make (no extension, no agent) fails.
void Check(gint n, const GimpParam* params, gint* count, GimpParam** values)
{
    *values = Values(count, GIMP_PDB_CALLING_ERROR);
    if (n < 2 || !gimp_image_is_valid(params[1].data.d_image))
        return;
    const SGimpImageState state = GimpImages::ReadState(params[1].data.d_image, nullptr);
    std::vector<gchar*> fonts;
    for (const std::string& description : state.fontDescriptions)
        fonts.push_back(const_cast<gchar*>(description.c_str()));
    fonts.push_back(nullptr);
    gint answered = 0;
    GimpParam* answer = gimp_run_procedure(
        GimpExtension::kCheckImageProcedure, &answered, GIMP_PDB_IMAGE, state.id, GIMP_PDB_STRING, state.path.c_str(),
        GIMP_PDB_INT32, state.dirty ? 1 : 0, GIMP_PDB_STRING, state.exportedPath.c_str(), GIMP_PDB_INT32,
        static_cast<gint32>(fonts.size() - 1), GIMP_PDB_STRINGARRAY, fonts.data(), GIMP_PDB_END);
    const bool checked = TakeAnswer(answer, answered) == GIMP_PDB_SUCCESS;
    *values = Values(count, checked ? GIMP_PDB_SUCCESS : GIMP_PDB_EXECUTION_ERROR);
}

void Run(const gchar* name, gint n, const GimpParam* params, gint* count, GimpParam** values)
{
    InstallCrashReportWriter();
    *values = Values(count, GIMP_PDB_CALLING_ERROR);
    if (std::strcmp(name, GimpExtension::kProcedure) == 0)
    {
        GimpExtension::Run();
        *values = Values(count, GIMP_PDB_SUCCESS);
        return;
    }
    for (const SFileHandler& loader : kLoaders)
        if (std::strcmp(name, loader.procedure) == 0)
            return Load(loader, n, params, count, values);
    if (std::strcmp(name, kPsdWriter.procedure) == 0)
        Save(n, params, count, values);
    else if (std::strcmp(name, GimpExtension::kCheckProcedure) == 0)
        Check(n, params, count, values);
}

void Quit()
{
    GimpExtension::Quit();
}

const GimpPlugInInfo kPlugInInfo = {nullptr, Quit, Query, Run};

const char* const kUsage = "Usage: CorvantaAutoActivationGIMP210 -gimp ...\n"
                           "The font manager's GIMP plug-in; GIMP starts it from its plug-in folder.\n";
}  // namespace

int main(int argc, char* argv[])
{
    if (int status = 0; GProgramUsage::AnswerHelpWords("CorvantaAutoActivationGIMP210", argc, argv, kUsage, status))
        return status;
    // GIMP starts its plug-ins with "-gimp" and the channels it speaks on.
    if (argc < 2)
        return GProgramUsage::Refuse("CorvantaAutoActivationGIMP210 is a GIMP plug-in; GIMP starts it.", kUsage);
    if (std::strcmp(argv[1], "-gimp") != 0)
        return GProgramUsage::Refuse(std::string("CorvantaAutoActivationGIMP210 does not take '") + argv[1] + "'.",
                                     kUsage);
    return gimp_main(&kPlugInInfo, argc, argv);
}
