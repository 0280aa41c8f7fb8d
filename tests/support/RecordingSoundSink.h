#pragma once
// Records every sound the client asks for (file and flags) instead of playing it.

#include "platform/Sound.h"

#include <QString>
#include <vector>

class RecordingSoundSink : public SoundSink
{
public:
    struct Played
    {
        QString file;
        int32_t flags;
    };
    void playSound(const QString& file, int32_t flags) override { played.push_back({file, flags}); }
    void clear() { played.clear(); }
    std::vector<Played> played;
};
