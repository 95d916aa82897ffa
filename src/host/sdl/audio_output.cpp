// The SDL audio device, its callback, its rests between sounds, and the silent
// stand-in.
#include "host/sdl/audio_output.h"

namespace keth {

bool AudioOutput::Open(SoundQueue& queue, bool useDevice, std::string* error) {
  Close();
  queue_ = &queue;
  lastUpdate_ = lastSound_ = Clock::now();
  if (!useDevice) return false;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &AudioOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0) {
    if (error != nullptr) *error = SDL_GetError();
    return false;
  }
  channels_ = have.channels;
  synth_ = std::make_unique<SquareWaveSynth>(queue, have.freq);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::Callback(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<AudioOutput*>(self);
  const int frames = bytes / static_cast<int>(sizeof(std::int16_t)) / audio->channels_;
  audio->synth_->Render(reinterpret_cast<std::int16_t*>(stream), frames, audio->channels_);
}

void AudioOutput::Update(SoundLog& log, Clock::time_point now) {
  if (queue_ == nullptr) return;
  if (synth_) {
    Sound started;
    while (synth_->PopStarted(started)) {
      log.Write(started);
      lastSound_ = now;
    }
    if (!queue_->Empty()) {
      Resume();
      lastSound_ = now;
    } else if (!resting_ && now - lastSound_ >= kSilenceBeforeRest) {
      Rest();
    }
    return;
  }
  if (now <= lastUpdate_) return;
  const double passed = std::chrono::duration<double>(now - lastUpdate_).count();
  lastUpdate_ = now;
  silent_.Advance(*queue_, passed, [&log](const Sound& sound) { log.Write(sound); });
}

// SDL's audio thread keeps calling back while a device plays, even paused (it then
// writes silence itself). Holding the device's lock stops it at its next buffer: the
// device plays out what it was given, which ended in the silence after the last tone's
// fade, and then starves quietly until the lock is given back.
void AudioOutput::Rest() {
  SDL_LockAudioDevice(device_);
  if (synth_->Silent() && queue_->Empty()) {
    resting_ = true;
    return;
  }
  SDL_UnlockAudioDevice(device_);
  lastSound_ = Clock::now();  // still sounding: try again after the next silence
}

// The next buffer starts with the new sound, fading in over the synthesiser's ramp.
void AudioOutput::Resume() {
  if (!resting_) return;
  resting_ = false;
  SDL_UnlockAudioDevice(device_);
}

void AudioOutput::SoundQueued(SoundLog& log) {
  if (queue_ == nullptr) return;
  if (synth_) {
    Resume();
    lastSound_ = Clock::now();
    return;
  }
  if (!silent_.Playing()) lastUpdate_ = Clock::now();  // the speaker was free: it starts now
  Update(log);
}

void AudioOutput::Stop(SoundLog& log) {
  if (queue_ == nullptr) return;
  if (!synth_) {
    Update(log);  // what began before the stop was played
    queue_->Clear();
    silent_.Stop();
    return;
  }
  SDL_LockAudioDevice(device_);
  Sound started;
  while (synth_->PopStarted(started)) log.Write(started);
  queue_->Clear();
  synth_->Reset();
  SDL_UnlockAudioDevice(device_);
}

bool AudioOutput::Resting() const {
  if (queue_ == nullptr) return true;
  if (synth_) return resting_;
  return queue_->Empty() && !silent_.Playing();
}

void AudioOutput::Close() {
  // The device's thread must be free to end: closing waits for it.
  Resume();
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  synth_.reset();
  queue_ = nullptr;
}

}  // namespace keth
