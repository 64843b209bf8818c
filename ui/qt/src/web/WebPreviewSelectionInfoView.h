#pragma once

// WebPreviewSelectionInfoView: the one-line strip under the web-page
// preview's controls that describes the selection: its items left to right
// in the small label font, each non-empty item after the first preceded by a
// dark grey separator line, 5 pixels from each side; empty items draw
// nothing. Main thread.

#include <string>
#include <vector>

#include <QWidget>

class WebPreviewSelectionInfoView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGap = 5;

    explicit WebPreviewSelectionInfoView(QWidget* parent = nullptr);
    void setStrings(const std::vector<std::string>& strings);
    const std::vector<std::string>& strings() const { return mStrings; }
    // Where the last drawing put each item and separator (for tests).
    const std::vector<int>& textPositions() const { return mTextPositions; }
    const std::vector<int>& separatorPositions() const { return mSeparatorPositions; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::string> mStrings;
    std::vector<int> mTextPositions;
    std::vector<int> mSeparatorPositions;
};
