/*
 * Flips the radio's flag and plays its sound once per use, whether the flag turns on or off.
 */
#include "interaction/radio.hpp"

#include "host/audio/sound_source.hpp"

namespace fieldops {

void Radio::describe(ClassInfo<Radio>& c) {
    c.field("myFx", &Radio::myFx)
        .field("radioSound", &Radio::radioSound)
        .field("play", &Radio::play)
        .op("ChangeRadioState", &Radio::ChangeRadioState);
}

void Radio::ChangeRadioState() {
    play = !play;
    need(myFx).play_one_shot(radioSound);
}

} // namespace fieldops
