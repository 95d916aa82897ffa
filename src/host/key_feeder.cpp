// The pacing of key scripts: keys arrive only while the program waits, so a prompt's
// flush of earlier keys never eats one; directives wait for the program to be idle.
#include "host/key_feeder.h"

#include <utility>

namespace keth {

KeyFeeder::KeyFeeder(std::vector<ScriptItem> items) : items_(std::move(items)) {}

void KeyFeeder::Begin(ScriptSink& sink) {
  while (PushAheadKey(sink)) {
  }
}

bool KeyFeeder::PushAheadKey(ScriptSink& sink) {
  if (next_ >= items_.size() || items_[next_].kind != ScriptItem::Kind::Ahead) return false;
  ++next_;
  if (next_ >= items_.size() || items_[next_].kind != ScriptItem::Kind::Key) return true;
  sink.PushKey(items_[next_++].text);
  return true;
}

void KeyFeeder::KeyTaken(ScriptSink& sink) {
  idlesSinceKey_ = 0;
  while (PushAheadKey(sink)) {
  }
}

bool KeyFeeder::Idle(ScriptSink& sink) {
  ++idlesSinceKey_;
  while (next_ < items_.size()) {
    const ScriptItem& item = items_[next_];
    switch (item.kind) {
      case ScriptItem::Kind::Key:
        sink.PushKey(item.text);
        ++next_;
        return false;
      case ScriptItem::Kind::Ahead:
        // Reached while waiting rather than when a key was taken: the key is typed now.
        ++next_;
        break;
      case ScriptItem::Kind::Shot:
        if (idlesSinceKey_ < 2) return false;
        sink.TakeShot(item.text);
        ++next_;
        break;
      case ScriptItem::Kind::Wait:
        if (idlesSinceKey_ < 2) return false;
        if (!waiting_) {
          waiting_ = true;
          waitUntil_ = sink.ClockSeconds() + item.milliseconds / 1000.0;
        }
        if (sink.ClockSeconds() < waitUntil_) return false;
        waiting_ = false;
        ++next_;
        break;
    }
  }
  return idlesSinceKey_ >= 2;
}

}  // namespace keth
