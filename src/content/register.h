// The game's own pictures and sounds, registered with the engine's libraries.
// The engine names none of them: whoever makes a library for the game (the
// runtime, the window, screenshots, tests, benchmarks) registers these.
#pragma once

namespace pm {
class ClipLibrary;
class PictureLibrary;
}  // namespace pm

namespace pm::content {

void add_pictures(PictureLibrary& library);
void add_sounds(ClipLibrary& library);

}  // namespace pm::content
