#pragma once

// The info pane's inspiration page: InfoPaneController loads and unloads
// the inspiration view through it. GUI thread.

#include <QPointer>

#include "InfoPaneController.h"
#include "LustrelleView.h"

class LustrelleTabPage : public ILustrellePage
{
public:
    explicit LustrelleTabPage(LustrelleView* view) : mView(view) {}

    bool isContentLoaded() override { return mView && mView->isContentLoadedOrWaiting(); }
    void loadContent() override
    {
        if (mView)
            mView->loadContent();
    }
    void unloadContent() override
    {
        if (mView)
            mView->unloadContent();
    }

private:
    // The tab owns the view; the pane's controller may outlive it.
    QPointer<LustrelleView> mView;
};
