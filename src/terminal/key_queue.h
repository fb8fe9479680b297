// The keyboard's type-ahead: decoded keystrokes waiting, in the order they
// came, for the program to take them. One fixed ring of 256; a platform
// fills it no further than its room (a key pushed into a full queue is lost),
// so keys typed ahead wait in the terminal or the console until there is
// room. The key decoder and every platform's keyboard keep theirs in one.
#pragma once

#include <cstddef>

#include "interface/keystroke.h"

namespace rangsum {

class KeyQueue {
 public:
  static constexpr size_t kCapacity = 256;

  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  size_t room() const { return kCapacity - count_; }

  void push(Keystroke key) {
    if (count_ == kCapacity) return;
    keys_[(head_ + count_) % kCapacity] = key;
    ++count_;
  }
  // The oldest keystroke; false when none is waiting.
  bool take(Keystroke& key) {
    if (count_ == 0) return false;
    key = keys_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return true;
  }
  void clear() { head_ = count_ = 0; }

 private:
  Keystroke keys_[kCapacity];
  size_t head_ = 0, count_ = 0;
};

}  // namespace rangsum
