#include "ProgramWords.h"

namespace
{
struct SQtOption
{
    const char* name;  // without its dashes
    bool takesValue;   // the next word is its value
    bool takesEquals;  // also written name=value
};

// The options QGuiApplication, QApplication and the X11 platform take out
// of the command line (Qt 6), as their documentation lists them.
const SQtOption kQtOptions[] = {
    {"platform", true, false},      {"platformpluginpath", true, false}, {"platformtheme", true, false},
    {"plugin", true, false},        {"qwindowgeometry", true, false},    {"geometry", true, false},
    {"qwindowtitle", true, false},  {"title", true, false},              {"qwindowicon", true, false},
    {"icon", true, false},          {"session", true, false},            {"display", true, false},
    {"name", true, false},          {"visual", true, false},             {"style", true, true},
    {"stylesheet", true, true},     {"qmljsdebugger", false, true},      {"reverse", false, false},
    {"testability", false, false},  {"widgetcount", false, false},       {"sync", false, false},
    {"nograb", false, false},       {"dograb", false, false},
};

// The option named by the word (dashes taken off), and whether it carried
// its value after "=".
const SQtOption* QtOption(const std::string& word, bool& withEquals)
{
    std::string bare = word.substr(word.compare(0, 2, "--") == 0 ? 2 : 1);
    const size_t equals = bare.find('=');
    withEquals = equals != std::string::npos;
    if (withEquals)
        bare.resize(equals);
    for (const SQtOption& option : kQtOptions)
        if (bare == option.name && (!withEquals || option.takesEquals))
            return &option;
    return nullptr;
}
}  // namespace

ProgramWords::SWords ProgramWords::Read(int argc, const char* const* argv)
{
    SWords words;
    for (int i = 1; i < argc; ++i)
    {
        const std::string word = argv[i] ? argv[i] : "";
        if (word.empty() || word[0] != '-')
        {
            words.files.push_back(word);
            continue;
        }
        bool withEquals = false;
        const SQtOption* option = word.size() > 1 ? QtOption(word, withEquals) : nullptr;
        if (option == nullptr || (option->takesValue && !withEquals && i + 1 >= argc))
        {
            words.refused = word;
            return words;
        }
        if (option->takesValue && !withEquals)
            ++i;
    }
    return words;
}
