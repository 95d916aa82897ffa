// Square-wave synthesis of the sound queue: sample-exact timing, continuous phase,
// polynomial band-limiting of the edges and linear fades at the start and end of tones.
#include "host/sdl/square_wave.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace keth {

namespace {

// Correction of a unit step at phase 0 spread over one sample either side, which takes
// most of the aliasing out of a naive square wave.
double EdgeCorrection(double t, double dt) {
  if (t < dt) {
    const double x = t / dt;
    return x + x - x * x - 1.0;
  }
  if (t > 1.0 - dt) {
    const double x = (t - 1.0) / dt;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

// One sample of a square wave of amplitude 1 at phase t, advancing dt per sample.
double SquareAt(double t, double dt) {
  double value = t < 0.5 ? 1.0 : -1.0;
  value += EdgeCorrection(t, dt);
  value -= EdgeCorrection(std::fmod(t + 0.5, 1.0), dt);
  return std::clamp(value, -1.0, 1.0);
}

double SafeSeconds(double seconds) {
  if (!(seconds > 0.0)) return 0.0;  // also NaN
  return std::min(seconds, SquareWaveSynth::kLongestSound);
}

}  // namespace

SquareWaveSynth::SquareWaveSynth(SoundQueue& queue, int sampleRate)
    : queue_(queue), rate_(sampleRate) {
  if (sampleRate <= 0) throw std::invalid_argument("sample rate must be above 0");
  ramp_ = std::max<long long>(1, std::llround(kRampSeconds * sampleRate));
}

void SquareWaveSynth::Render(std::int16_t* out, int frames, int channels) {
  if (out == nullptr || frames <= 0 || channels <= 0) return;
  for (int i = 0; i < frames; ++i) {
    while (!playing_ || position_ >= soundEnd_) {
      if (!StartNext()) break;
    }
    const double value = playing_ ? Sample() : 0.0;
    const auto sample = static_cast<std::int16_t>(std::lround(value * kAmplitude));
    std::fill_n(out + static_cast<long long>(i) * channels, channels, sample);
    ++position_;
  }
}

// Takes the next sound out of the queue. A sound that follows straight on from the one
// before starts at that one's exact end, so rounding to whole frames never adds up.
bool SquareWaveSynth::StartNext() {
  const double start = playing_ ? endTime_ : static_cast<double>(position_);
  Sound next;
  if (!queue_.TryPop(next)) {
    playing_ = false;
    return false;
  }
  next.seconds = SafeSeconds(next.seconds);
  current_ = next;
  playing_ = true;
  endTime_ = start + next.seconds * rate_;
  soundStart_ = position_;
  soundEnd_ = std::max(soundStart_, std::llround(endTime_));
  toneRamp_ = std::max<long long>(1, std::min(ramp_, (soundEnd_ - soundStart_) / 2));
  started_.TryPush(current_);  // a full report ring drops the report, never waits
  return true;
}

double SquareWaveSynth::Sample() {
  if (current_.kind == Sound::Kind::Rest) return 0.0;
  double hz = current_.hz;
  if (current_.kind == Sound::Kind::Beep && !(hz > 0.0)) hz = kBeepHz;
  const double dt = hz / rate_;
  if (!(dt > 0.0) || dt >= 0.5) return 0.0;  // no pitch, or above what the rate can carry
  const double done = static_cast<double>(position_ - soundStart_);
  const double left = static_cast<double>(soundEnd_ - position_);
  const double ramp = static_cast<double>(toneRamp_);
  const double gain = std::min({1.0, (done + 1.0) / ramp, left / ramp});
  const double value = SquareAt(phase_, dt) * gain;
  phase_ += dt;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return value;
}

bool SquareWaveSynth::PopStarted(Sound& sound) {
  return started_.TryPop(sound);
}

void SquareWaveSynth::Reset() {
  if (!playing_) return;
  const bool sounding = current_.kind != Sound::Kind::Rest;
  // The fade-out term starts at 1 or more here, so the level falls from where it stands.
  soundEnd_ = sounding ? std::min(soundEnd_, position_ + toneRamp_) : position_;
  endTime_ = static_cast<double>(soundEnd_);
  if (soundEnd_ <= position_) playing_ = false;
}

}  // namespace keth
