#pragma once

// IProgressIndicatorView: a progress control the progress views drive: the
// main window's image-based control in the one-line progress, a plain bar
// elsewhere. An indeterminate control animates by itself. Main thread only.

class IProgressIndicatorView
{
public:
    virtual ~IProgressIndicatorView() = default;

    virtual void setMinIntValue(int value) = 0;
    virtual void setMaxIntValue(int value) = 0;
    virtual void setIntValue(int value) = 0;
    virtual void setIsIndeterminate(bool indeterminate) = 0;
};
