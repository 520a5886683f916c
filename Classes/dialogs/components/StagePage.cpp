/*
 * Builds an autoreleased page in two steps, storing its integers once init succeeds and deleting
 * the page when init fails.
 */
#include "dialogs/components/StagePage.h"

#include <new>

namespace fortara {

StagePage* StagePage::create(int first, int second) {
    auto* page = new (std::nothrow) StagePage();
    if (!page) {
        return nullptr;
    }
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->first_ = first;
    page->second_ = second;
    page->autorelease();
    return page;
}

}  // namespace fortara
