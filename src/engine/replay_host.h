// What the game asks of the host that keeps the replays: to show the last
// play again, and to save it as a moving picture. The panels only ask; the
// host (app/) decides whether it can, on a copy of the game of its own.
#pragma once

#include <string>

namespace pm {

// What the host says of the last picture: a headline the game translates
// ("" while there is nothing to say) and a detail shown as it is (the path).
struct PictureNote {
  std::string headline;
  std::string detail;
};

class ReplayHost {
 public:
  virtual ~ReplayHost() = default;
  // Whether the last play can be shown again now.
  virtual bool can_watch_again() const = 0;
  // Shows it again; the game waits until it ends or is skipped.
  virtual void watch_again() = 0;
  // Whether the last play can be saved as a moving picture here.
  virtual bool can_save_picture() const = 0;
  // Saves it; picture_note() then tells the player where, or why not.
  virtual void save_picture() = 0;
  virtual PictureNote picture_note() const = 0;
};

}  // namespace pm
