// The localising walk over a window of 2,000 widgets (labels, buttons,
// line edits and group boxes in nested panels, offscreen) against the
// anchor: the same 2,000 texts looked up and set directly in one loop. The
// walk's figure carries its ratio to the anchor's last run ("ratio"); the
// goals are under 20 ms and within 1.5x.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "LocalizeNibs.h"

namespace
{
const int kWidgets = 2000;
// Panels of 20 widgets each, two levels deep, as a large window nests them.
const int kPerPanel = 20;
// The anchor's mean seconds for one pass; 0 until it has run, and the walk then reports no ratio.
double sAnchorSeconds = 0;

class MapStrings : public ILocalizedStrings
{
public:
    std::unordered_map<std::string, std::string> texts;
    // Ignores the table name and answers an unknown key with the key itself, so a missed text
    // stays visible as "WidgetKey..." and fails the checks after the loops.
    std::string Lookup(const std::string&, const std::string& key) const override
    {
        const auto it = texts.find(key);
        return it == texts.end() ? key : it->second;
    }
};

// setters, getters and keys are parallel by widget number. The functions hold plain pointers to
// widgets owned by window, so they may be called only while it lives; moving the struct is fine,
// as the widgets stay where they are.
struct SWindow
{
    std::unique_ptr<QWidget> window;
    // Each text's widget and its setter and getter, in building order.
    std::vector<std::function<void(const QString&)>> setters;
    std::vector<std::function<QString()>> getters;
    std::vector<QString> keys;
};

SWindow Build(MapStrings& strings)
{
    SWindow built;
    built.window = std::make_unique<QWidget>();
    // Each layout hands its widgets to the widget it sits on, so deleting the window frees the
    // whole tree.
    auto* top = new QVBoxLayout(built.window.get());
    QWidget* panel = nullptr;
    QVBoxLayout* layout = nullptr;
    for (int i = 0; i < kWidgets; ++i)
    {
        // True for i = 0, so panel and layout are set before their first use. Widget 45 lands in
        // the third panel (45 / 20 = 2).
        if (i % kPerPanel == 0)
        {
            panel = new QWidget;
            layout = new QVBoxLayout(panel);
            top->addWidget(panel);
        }
        const QString key = QString("WidgetKey%1").arg(i);
        strings.texts[key.toStdString()] = "Translated " + std::to_string(i);
        built.keys.push_back(key);
        // The four kinds take turns, which gives 500 of each and five of each in every panel.
        switch (i % 4)
        {
            case 0:
            {
                auto* label = new QLabel(key);
                layout->addWidget(label);
                built.setters.push_back([label](const QString& t) { label->setText(t); });
                built.getters.push_back([label] { return label->text(); });
                break;
            }
            case 1:
            {
                auto* button = new QPushButton(key);
                layout->addWidget(button);
                built.setters.push_back([button](const QString& t) { button->setText(t); });
                built.getters.push_back([button] { return button->text(); });
                break;
            }
            case 2:
            {
                auto* edit = new QLineEdit;
                // A line edit's own text is the user's input, so the key goes into the placeholder
                // instead.
                edit->setPlaceholderText(key);
                layout->addWidget(edit);
                built.setters.push_back([edit](const QString& t) { edit->setPlaceholderText(t); });
                built.getters.push_back([edit] { return edit->placeholderText(); });
                break;
            }
            default:
            {
                auto* group = new QGroupBox(key);
                layout->addWidget(group);
                built.setters.push_back([group](const QString& t) { group->setTitle(t); });
                built.getters.push_back([group] { return group->title(); });
                break;
            }
        }
    }
    return built;
}

// Puts the keys back before each pass. Otherwise the second pass would look up "Translated 5",
// which is no key in the map, and would time failed lookups.
void Reset(SWindow& built)
{
    for (size_t i = 0; i < built.keys.size(); ++i)
        built.setters[i](built.keys[i]);
}

void BM_DirectLookups_Anchor(benchmark::State& state)
{
    auto strings = std::make_shared<MapStrings>();
    SWindow built = Build(*strings);
    GLocalizedStrings::Install(strings);
    // Summed with an own clock over the same span the benchmark times, because the mean is needed
    // below for the ratio.
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Reset(built);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < built.keys.size(); ++i)
        {
            // The key is read from the widget and not from keys, so the anchor also pays for
            // reading each text.
            const QString key = built.getters[i]();
            built.setters[i](LocalizeNibs::localizedStringForString(key, GLocalizedStrings::kDefaultTable));
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Checks the last widget alone, a group box (1999 % 4 = 3). The text is tied to kWidgets and
    // has to change with it.
    if (built.getters[kWidgets - 1]() != "Translated 1999")
        state.SkipWithError("not translated");
    // Takes the table out again, so that the next benchmark starts from its own.
    GLocalizedStrings::Install(nullptr);
    state.counters["widgets"] = kWidgets;
    if (state.iterations() > 0)
        sAnchorSeconds = seconds / static_cast<double>(state.iterations());
}

void BM_LocalizingWalk(benchmark::State& state)
{
    auto strings = std::make_shared<MapStrings>();
    SWindow built = Build(*strings);
    GLocalizedStrings::Install(strings);
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Reset(built);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // Gets only the root: the walk has to find the 2,000 texts by itself, without the setters
        // and getters.
        LocalizeNibs::localizeStringsInObject(built.window.get());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Checks every widget, because a walk could miss one kind of widget or one level of panels;
    // the first miss ends the check.
    for (int i = 0; i < kWidgets; ++i)
        if (built.getters[static_cast<size_t>(i)]() != QString("Translated %1").arg(i))
        {
            state.SkipWithError("a text was not translated");
            break;
        }
    GLocalizedStrings::Install(nullptr);
    state.counters["widgets"] = kWidgets;
    // An anchor of 10 ms and a walk of 12 ms give 1.2. Left out when the anchor has not run, which
    // also avoids dividing by zero.
    if (sAnchorSeconds > 0 && state.iterations() > 0)
        state.counters["ratio"] = (seconds / static_cast<double>(state.iterations())) / sAnchorSeconds;
}
}  // namespace

// The anchor is registered first so that its mean is there for the walk. Real time matches the
// steady clock used in the loops.
BENCHMARK(BM_DirectLookups_Anchor)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_LocalizingWalk)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

int main(int argc, char** argv)
{
    // Read when the QApplication is constructed, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
