// SDL's emscripten code calls these helpers of emscripten's by name without
// declaring them; depending on them here brings them into purumochi.js.
mergeInto(LibraryManager.library, {
  purumochi_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  purumochi_sdl_helpers: function() {},
});
