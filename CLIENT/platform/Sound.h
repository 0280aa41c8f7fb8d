#pragma once
// Wave sounds: one QSoundEffect, created once and reused; a play never waits for
// the sound to end and a newer sound replaces one still playing. An empty or
// unplayable path plays the system's default sound (a beep). Tests install a sink.

#include <QString>
#include <cstdint>

class SoundSink
{
public:
    virtual ~SoundSink() = default;
    virtual void playSound(const QString& file, int32_t flags) = 0;
};

namespace Sound {
void play(const QString& file, int32_t flags);
void setSink(SoundSink* sink); // not owned; nullptr restores the real player
SoundSink& realSink();
} // namespace Sound
