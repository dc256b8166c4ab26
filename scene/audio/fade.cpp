// The fades and the ducking that the music tracks, the sound effects and the voice share.

#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object.h"
#include "scene/core/tween.h"

int FadeFrames(int time) {
    const int frames = TimeToFrames(time);
    return time > 0 && frames < 1 ? 1 : frames;
}

int FadeStep(int from, int to, int& value, int frames) {
    value = g_skip ? frames : value + 1;
    // A fade of no frames (one that cannot run) completes at once rather than dividing by zero.
    if (frames <= 0 || value >= frames) {
        value = frames > 0 ? frames : 0;
        return to;
    }
    return TweenValue(from, to, value, frames);
}

bool UpdateFade(CObject& sound, int& level, int from, int to, int frames) {
    if (sound.state != SOUND_FADING && sound.state != SOUND_FADING_OUT) return false;
    level = FadeStep(from, to, sound.value, frames);
    if (sound.value >= frames) {
        if (sound.state == SOUND_FADING_OUT) {
            sound.Kill();
        } else {
            sound.state = SOUND_STEADY;
        }
    }
    return true;
}

bool UpdateDuck(int& duck, bool ducking, int by) {
    if (ducking) {
        if (duck <= 128) return false;
        duck = duck - by < 128 ? 128 : duck - by;
    } else if (duck < 256) {
        duck = duck + by > 256 ? 256 : duck + by;
    } else if (duck > 256) {
        duck -= by;
    } else {
        return false;
    }
    return true;
}
