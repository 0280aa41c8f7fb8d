#include "platform/Sound.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

class EffectSink : public SoundSink
{
public:
    void playSound(const QString& file, int32_t) override
    {
        const QFileInfo fi(file);
        if (file.isEmpty() || !fi.isFile() || !fi.isReadable()) {
            QApplication::beep();
            return;
        }
        QSoundEffect* fx = effect();
        if (!fx) return;
        fx->stop();
        const QUrl url = QUrl::fromLocalFile(fi.absoluteFilePath());
        if (fx->source() != url) fx->setSource(url);
        if (fx->status() == QSoundEffect::Error)
            QApplication::beep();
        else
            fx->play(); // queued by Qt until the file is loaded
    }

private:
    QSoundEffect* effect()
    {
        if (!effect_ && qApp) {
            effect_ = new QSoundEffect(qApp); // dies with the application
            QObject::connect(effect_, &QSoundEffect::statusChanged, effect_, [fx = effect_.data()] {
                // A file that is no wave (or no audio device) gives the default sound.
                if (fx->status() == QSoundEffect::Error) QApplication::beep();
            });
        }
        return effect_;
    }

    QPointer<QSoundEffect> effect_;
};

SoundSink* g_sink = nullptr;

} // namespace

namespace Sound {

SoundSink& realSink()
{
    static EffectSink real;
    return real;
}

void play(const QString& file, int32_t flags)
{
    (g_sink ? *g_sink : realSink()).playSound(file, flags);
}

void setSink(SoundSink* sink)
{
    g_sink = sink;
}

} // namespace Sound
