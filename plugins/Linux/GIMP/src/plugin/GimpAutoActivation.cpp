// CorvantaAutoActivationGIMP210: the GIMP 2.10 plug-in program. GIMP runs it
// once to learn its procedures, then starts its resident extension at
// start-up (GimpExtension) and runs it again for each call of its loaders
// and its PSD writer. Those are registered ahead of GIMP's own handlers for
// the same files (a priority below GIMP's 0): each has the extension
// activate the file's fonts or write its record, and runs GIMP's own
// handler for the file itself.

#include <libgimp/gimp.h>

#include <cstring>
#include <string>

#include "GCrashReportWriter.h"
#include "GimpExtension.h"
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
}

GimpParam* Values(gint* count, GimpPDBStatusType status)
{
    static GimpParam values[2];
    values[0].type = GIMP_PDB_STATUS;
    values[0].data.d_status = status;
    *count = 1;
    return values;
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
    GimpParam* activation =
        gimp_run_procedure(GimpExtension::kActivateFileProcedure, &answered, GIMP_PDB_STRING, path, GIMP_PDB_END);
    // GIMP lists the activated faces before its loader reads the file.
    if (answered > 2 && activation[0].data.d_status == GIMP_PDB_SUCCESS)
        GimpExtension::DoGimpWork(activation[2].data.d_string);
    // The loader's steps go into the extension's log when it keeps one.
    if (answered > 3 && activation[0].data.d_status == GIMP_PDB_SUCCESS && activation[3].data.d_int32 != 0)
    {
        InitLogging(kLogName);
        StartLogging();
    }
    gimp_destroy_params(activation, answered);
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
}

void Quit()
{
    GimpExtension::Quit();
}

const GimpPlugInInfo kPlugInInfo = {nullptr, Quit, Query, Run};
}  // namespace

int main(int argc, char* argv[])
{
    return gimp_main(&kPlugInInfo, argc, argv);
}
