// The browser build keeps the data directory (the settings store and the
// other files beside it) in the page's IndexedDB: the page's script mounts it
// with emscripten's IDBFS and loads it before the game starts; this writes
// it back. The web build's alone.
//
// A save is complete when the browser has written it: the page's
// purumochi.persisted() resolves once every change made so far is in
// IndexedDB. IDBFS writes all changed files in one IndexedDB transaction, so
// the stored copy is always one whole state of the directory. A tab closed
// between a save and that write (a few milliseconds) keeps the state before
// the save.
#pragma once

#include <filesystem>

namespace pm::browser {

// Starts writing `dir` to IndexedDB when any file in it changed since the
// last call (by size and modification time); cheap when nothing did. Writes
// asked for while one runs are joined into one more after it.
void persist_changes(const std::filesystem::path& dir);

}  // namespace pm::browser
