// The button click every dialog and the pause panel play on a tap: sound effect 8 through the
// registered audio service, nothing while none is registered. Engine thread.
#pragma once

namespace fortara {

void playClick();

}  // namespace fortara
