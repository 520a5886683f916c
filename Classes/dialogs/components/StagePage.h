// A page view that keeps the two integers it was created with. Kept for the thumbnails' room;
// no screen builds one.
#pragma once

#include "engine/ui/PageView.h"

namespace fortara {

class StagePage : public engine::ui::PageView {
public:
    // None when the page view cannot be set up.
    static StagePage* create(int first, int second);

    int getFirst() const { return first_; }
    int getSecond() const { return second_; }

protected:
    StagePage() = default;

private:
    int first_ = 0;
    int second_ = 0;
};

}  // namespace fortara
