// Reading a scene file down to the plain objects the builder makes.
//
// A scene file may include parts (`include NAME a=1`, the statements of
// scenes/NAME.part in its place) and define templates (`template NAME a b=2`,
// used as `object X from NAME a=1`). Both take parameters, written `$a` or
// `${a}` inside the part or template (`$$` is a plain dollar sign). An object
// made from a template may override what the template gives: its own
// properties replace the template's, its `component TYPE` lines set fields of
// the template's component of that type, and its `object CHILD` lines reach
// into the template's child of that name (docs/scenes.md has examples).
//
// Reading resolves all of that, so the builder sees only `scene`, `object`,
// properties, components and fields. Every line keeps its file and line, so
// an error in a template's line names the template's source.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/datafile.h"

namespace pm {

// Scene and part names pick files inside scenes/ only: letters, digits, '_' and '-'.
bool is_scene_name(std::string_view name);

// Reads `scenes_dir`/NAME.scene with its parts and templates resolved. On
// failure returns false with "FILE:LINE: ..." in `error`.
bool read_scene_file(const std::filesystem::path& scenes_dir, const std::string& name, DataFile& out,
                     std::string& error);

// The template step of read_scene_file, for a file whose parts are in place:
// removes the `template` statements and makes every `from` object plain.
std::string expand_templates(DataFile& file);

// The file's statements as text, one per line, indented two spaces a level.
std::string write_data_file(const DataFile& file);

}  // namespace pm
