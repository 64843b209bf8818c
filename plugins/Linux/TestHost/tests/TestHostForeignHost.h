#pragma once

// What the foreign-host tests share: libPluginKernel.so in a plug-in bundle
// of its own, documents whose XMP names fonts (the host's paged-text list
// and identification records, as exempi writes them) and the faces of a
// PostScript name that a fontconfig view made now sees.

#include <exempi/xmp.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <string>
#include <vector>

#include "TestHostAgentLayout.h"

namespace TestHostForeignHost
{
// The library in a plug-in bundle of its own, as a foreign host ships it:
// the bundle names the plug-in's version and host. Its preferences are
// those of the AfterEffects family.
inline std::string MakeBundle()
{
    const std::string folder = FmTestMakeTempFolder("foreign");
    const std::string bundle = folder + "/ForeignHost.plugin";
    EXPECT_EQ(0, system(("mkdir -p '" + bundle + "' && cp '" FM_PLUGIN_KERNEL_PATH "' '" + bundle + "/'").c_str()));
    TestHostAgentLayout::WriteFile(
        bundle + "/Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>com.corvanta.AutoActivationPlugin.AE137</string>"
        "<key>CFBundleShortVersionString</key><string>1.0.0</string>"
        "<key>CFBundleExecutable</key><string>libPluginKernel.so</string>"
        "<key>HostApp</key><string>AfterEffectsCC2015</string></dict></plist>\n");
    return bundle + "/libPluginKernel.so";
}

// The plug-in's identification records in XMP: the program's namespace, a
// "slug" array of structures, one field per record key. Fixed for every
// document ever written.
inline const char* SlugNamespace()
{
    return "http://ns.corvanta.com/glyphseal/1.0/";
}

typedef std::map<std::string, std::string> TRecord;

// A JPEG whose XMP names pagedFonts in its paged-text font list and holds
// records as its identification records.
inline bool WriteJpeg(const std::string& path, const std::vector<std::string>& pagedFonts,
                      const std::vector<TRecord>& records = std::vector<TRecord>())
{
    static const bool initialized = xmp_init();
    TestHostAgentLayout::WriteFile(
        path, std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22));
    XmpFilePtr file = initialized ? xmp_files_open_new(path.c_str(), XMP_OPEN_FORUPDATE) : nullptr;
    if (file == nullptr)
        return false;
    const char* const paged = "http://ns.adobe.com/xap/1.0/t/pg/";
    XmpPtr xmp = xmp_new_empty();
    XmpStringPtr prefix = xmp_string_new();
    bool written = xmp_register_namespace(SlugNamespace(), "CorvantaGlyphSeal", prefix);
    for (size_t i = 0; written && i < pagedFonts.size(); ++i)
        written =
            xmp_append_array_item(xmp, paged, "Fonts", XMP_PROP_VALUE_IS_ARRAY, nullptr, XMP_PROP_VALUE_IS_STRUCT) &&
            xmp_set_property(xmp, paged, ("Fonts[" + std::to_string(i + 1) + "]/stFnt:fontName").c_str(),
                             pagedFonts[i].c_str(), 0);
    for (size_t i = 0; written && i < records.size(); ++i)
    {
        written = xmp_append_array_item(xmp, SlugNamespace(), "slug", XMP_PROP_VALUE_IS_ARRAY, nullptr,
                                        XMP_PROP_VALUE_IS_STRUCT);
        for (const auto& [key, value] : records[i])
            written =
                written && xmp_set_property(xmp, SlugNamespace(),
                                            ("slug[" + std::to_string(i + 1) + "]/CorvantaGlyphSeal:" + key).c_str(),
                                            value.c_str(), 0);
    }
    written = written && xmp_files_put_xmp(file, xmp);
    xmp_string_free(prefix);
    xmp_free(xmp);
    xmp_files_close(file, XMP_CLOSE_NOOPTION);
    xmp_files_free(file);
    return written;
}

// The file's identification records, each with the keys asked for (those
// it has); empty when it has none.
inline std::vector<TRecord> ReadSlug(const std::string& path, const std::vector<std::string>& keys)
{
    std::vector<TRecord> records;
    static const bool initialized = xmp_init();
    XmpFilePtr file = initialized ? xmp_files_open_new(path.c_str(), XMP_OPEN_READ) : nullptr;
    if (file == nullptr)
        return records;
    XmpPtr xmp = xmp_files_get_new_xmp(file);
    XmpStringPtr value = xmp_string_new();
    for (int i = 1; xmp != nullptr && xmp_get_array_item(xmp, SlugNamespace(), "slug", i, value, nullptr); ++i)
    {
        TRecord record;
        for (const std::string& key : keys)
            if (xmp_get_property(xmp, SlugNamespace(),
                                 ("slug[" + std::to_string(i) + "]/CorvantaGlyphSeal:" + key).c_str(), value, nullptr))
                record[key] = xmp_string_cstr(value);
        records.push_back(record);
    }
    xmp_string_free(value);
    if (xmp != nullptr)
        xmp_free(xmp);
    xmp_files_close(file, XMP_CLOSE_NOOPTION);
    xmp_files_free(file);
    return records;
}

// Faces of that PostScript name in a fontconfig view made now.
inline int CountFacesNamed(const std::string& postScriptName)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postScriptName.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    const int count = fonts != nullptr ? fonts->nfont : -1;
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return count;
}
}  // namespace TestHostForeignHost
