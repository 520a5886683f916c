// The engine's create pattern, as the dialogs use it: a newly made dialog set up by its
// `initWithParams`, handed to the engine's reference counting; none (and the dialog deleted)
// when it could not be made or set up.
#pragma once

#include <utility>

namespace fortara {

template <class T, class... Args>
T* finishCreate(T* made, Args&&... args) {
    if (!made) {
        return nullptr;
    }
    if (!made->initWithParams(std::forward<Args>(args)...)) {
        delete made;
        return nullptr;
    }
    made->autorelease();
    return made;
}

}  // namespace fortara
