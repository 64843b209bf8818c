#pragma once

// The sample-template view's toolkit half as PasteboardController drives it:
// the web view with its page, and the strip of template controls around it.
// The toolkit half implements it on its web engine; tests hand in a fake.
//
// Page calls are asynchronous: callPageFunction returns at once, and the
// answer, when one is asked for, arrives later on the main thread (a value of
// kind None when the page gave none or the function is missing). Calls reach
// the page in the order they were made. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GDictionary.h"

class FontProxy;

class IPasteboardWebView
{
public:
    typedef std::function<void(const GDictValue&)> FAnswer;

    virtual ~IPasteboardWebView() = default;

    // The web view's container: shown in the two web preview modes.
    virtual void setContainerVisible(bool visible) = 0;
    // The controller as "PasteboardController" of the page's window object.
    virtual void setScriptObjectInstalled(bool installed) = 0;
    // Loads the file URL into the main frame, ignoring cached data, with a
    // 10 s time-out; the load's end comes back as webViewDidFinishLoad.
    virtual void loadURL(const std::string& url) = 0;
    // Evaluates the injected script resource in the page (an empty script
    // when the resource cannot be read).
    virtual void runInjectedScript() = 0;
    virtual void callPageFunction(const std::string& name, const std::vector<GDictValue>& arguments,
                                  FAnswer answer = FAnswer()) = 0;
    // Makes the face of the font reach the page under the page family name,
    // before the page is told to use that family.
    virtual void addFontFace(const std::shared_ptr<FontProxy>& font, const std::string& pageFamily) = 0;
    // Tells the system's font machinery that the application fonts changed.
    virtual void notifyFontsChanged() = 0;
    virtual void setNeedsDisplay() = 0;

    // The template controls.
    virtual void setTemplateFieldText(const std::string& text) = 0;
    virtual void setControlsContainerVisible(bool visible) = 0;
    virtual void setSelectATemplateFieldVisible(bool visible) = 0;
    virtual bool isShowInfoButtonOn() = 0;
    // The line under the controls that says what became of a picked face
    // the page cannot draw; hidden while empty.
    virtual void setFontNoteText(const std::string& text) = 0;

    // Prints the page on the application's shared printer (its settings
    // already made), as a job of that title.
    virtual void printPage(const std::string& jobTitle) = 0;
};
