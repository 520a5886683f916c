/*
 * Looks up the audio service on each call and keeps no pointer to it.
 */
#include "services/ClickSound.h"

#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"

namespace fortara {

void playClick() {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(SoundEffect::Steel);
    }
}

}  // namespace fortara
