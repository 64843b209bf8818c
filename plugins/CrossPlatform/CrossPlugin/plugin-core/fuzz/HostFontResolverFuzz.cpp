// Fuzz target of the host font resolver: the input's lines are a CSS family
// list, weight, style and stretch, also read as a family and style and as a
// font description, against a library of real-looking faces whose names
// are not their families without blanks.
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "HostFontResolver.h"

namespace
{
class SFuzzLibrary : public LibraryFaceSource
{
public:
    std::optional<std::string> PostScriptNameOf(const std::string& name) override
    {
        for (const SLibraryFace& face : kFaces)
            if (Lower(face.postScriptName) == Lower(name))
                return face.postScriptName;
        return std::string();
    }
    std::optional<std::vector<SLibraryFace>> FacesOfFamily(const std::string& family) override
    {
        std::vector<SLibraryFace> faces;
        for (const SLibraryFace& face : kFaces)
            if (Lower(face.family) == Lower(family))
                faces.push_back(face);
        return faces;
    }

private:
    static std::string Lower(std::string text)
    {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    }
    inline static const SLibraryFace kFaces[] = {
        {"EBGaramond12-Regular", "EB Garamond", "EB Garamond 12 Regular", false},
        {"EBGaramond12-Italic", "EB Garamond", "EB Garamond 12 Italic", false},
        {"LMRoman10-Bold", "Latin Modern Roman", "LM Roman 10 Bold", false},
        {"URWBookman-Demi", "URW Bookman", "URW Bookman Demi", true},
        {"NotoSansMono-Medium", "Noto Sans Mono Medium", "Noto Sans Mono Medium", false},
        {"TeXGyreHerosCondensed-Bold", "TeX Gyre Heros Cn", "TeXGyreHerosCondensed-Bold", false},
    };
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> fields;
    std::istringstream lines(text);
    for (std::string line; fields.size() < 4 && std::getline(lines, line);)
        fields.push_back(line);
    fields.resize(4);
    SFuzzLibrary library;
    HostFontResolver resolver(library);
    (void)resolver.ResolveCss(fields[0], fields[1], fields[2], fields[3]);
    resolver.PrepareFamiliesAndStyles({{fields[0], fields[1]}});
    (void)resolver.ResolveFamilyAndStyle(fields[0], fields[1]);
    (void)resolver.ResolveDescription(text);
    (void)HostFontResolver::TraitsOfStyle(fields[1]);
    return 0;
}
