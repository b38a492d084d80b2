/*
 * Picture names are gathered from the catalogue and the scene files and looked up in a library
 * filled by add_pictures; an unknown name must give the one shared placeholder, recognised by its
 * address. Painted pictures are then compared by size and by a hash of their pixels, and the
 * painter and the PNG writer are tried on their own. Each test builds its own library and log, so
 * cached pictures and logged misses do not carry over from one test to another.
 */
#include "render/picture_library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "engine/scene_file.h"
#include "render/picture_painter.h"
#include "render/png_file.h"
#include "content/register.h"

namespace {

namespace fs = std::filesystem;

// Every `picture NAME` of a `component Image` in the scene tree under `node`.
void collect_image_pictures(const pm::DataNode& node, std::vector<std::string>& out) {
  // The argument count is checked before tokens[1] is read. Only direct children of an Image
  // component are collected, so a picture key under another component is passed over, while the
  // recursion goes into every child to reach Images at any depth.
  const bool image = node.key() == "component" && node.arg_count() == 1 && node.tokens[1] == "Image";
  for (const pm::DataNode& child : node.children) {
    if (image && child.key() == "picture" && child.arg_count() == 1) out.push_back(child.tokens[1]);
    collect_image_pictures(child, out);
  }
}

// The file count lets a test tell an empty scene folder from scenes that name no pictures. Names
// may repeat.
struct ScenePictures {
  int files = 0;
  std::vector<std::string> names;
};

ScenePictures scene_pictures() {
  ScenePictures result;
  for (const fs::directory_entry& entry : fs::directory_iterator(PURUMOCHI_RESOURCE_DIR "/scenes")) {
    if (entry.path().extension() != ".scene") continue;
    // As built: parts in place and template parameters filled in.
    pm::DataFile file;
    std::string error;
    // EXPECT, because an ASSERT cannot be used in a function that returns a value; a scene that
    // fails to read is reported and the rest are still gathered.
    EXPECT_TRUE(pm::read_scene_file(entry.path().parent_path(), entry.path().stem().string(), file, error)) << error;
    for (const pm::DataNode& root : file.roots) collect_image_pictures(root, result.names);
    ++result.files;
  }
  return result;
}

// The picture names the catalogue refers to: every prize and every machine.
std::vector<std::string> catalogue_pictures() {
  std::vector<std::string> names;
  // Slots and stages are numbered from 1, so both loops include the count itself.
  for (int slot = 1; slot <= pm::data::catalogue_slots(); ++slot)
    names.emplace_back(pm::data::prize_for_slot(slot)->picture);
  for (int stage = 1; stage <= pm::data::stage_count(); ++stage)
    names.emplace_back(pm::data::machine(stage)->picture);
  return names;
}

// Mixes in the bytes one by one, wrapping at 64 bits, so their order matters. The width and height
// are not part of it.
std::uint64_t pixel_hash(const pm::Picture& p) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : p.rgba) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Compares each byte with the same channel of the first pixel: byte 6, the second pixel's blue,
// with byte 2. An empty or one-pixel picture counts as uniform.
bool uniform(const pm::Picture& p) {
  for (std::size_t i = 4; i < p.rgba.size(); ++i)
    if (p.rgba[i] != p.rgba[i % 4]) return false;
  return true;
}

// Four bytes a pixel, row after row: (1, 1) in a picture 64 wide starts at byte (64 + 1) * 4 =
// 260. Nothing checks the range, so x and y must lie inside the picture.
const std::uint8_t* pixel(const pm::Picture& p, int x, int y) {
  return &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4];
}

TEST(Pictures, EveryNameTheGameUsesResolves) {
  std::vector<std::string> names = catalogue_pictures();
  // Added by hand, as the gathering functions see only the catalogue and the scene files.
  names.insert(names.end(), {"hatena2", "icon_0", "icon_1"});
  const ScenePictures scenes = scene_pictures();
  // Without this, a wrong folder would leave the scenes' names unchecked and the test would still
  // pass.
  EXPECT_GT(scenes.files, 0) << "no scene files found under " PURUMOCHI_RESOURCE_DIR "/scenes";
  names.insert(names.end(), scenes.names.begin(), scenes.names.end());

  pm::PictureLibrary library;
  pm::content::add_pictures(library);
  pm::Log log;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(library.has(name));
    EXPECT_NE(&library.get(name, log), &pm::PictureLibrary::placeholder());
  }
  EXPECT_EQ(log.count("not known"), 0);
}

TEST(Pictures, AnUnknownNameGivesThePlaceholderAndOneLogLine) {
  pm::PictureLibrary library;
  pm::content::add_pictures(library);
  pm::Log log;
  EXPECT_FALSE(library.has("no_such_picture"));
  // Three lookups, but the miss is logged only at the first; another missing name gets its own
  // line.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(&library.get("no_such_picture", log), &pm::PictureLibrary::placeholder());
  EXPECT_EQ(log.count("no_such_picture"), 1);
  library.get("another_missing_one", log);
  EXPECT_EQ(log.count("another_missing_one"), 1);
  EXPECT_EQ(log.count("no_such_picture"), 1);

  // A library the game has taught nothing names no picture of the game.
  pm::PictureLibrary bare;
  EXPECT_TRUE(bare.names().empty());
  EXPECT_EQ(&bare.get("s2", log), &pm::PictureLibrary::placeholder());
  static constexpr pm::PictureRecipe kBlank[] = {{"s2", 8, 8, [](pm::Painter&) {}}};
  // The return value lists the names refused. The first recipe stays in force, so the picture
  // below is 256 wide and not the 8 of kBlank.
  EXPECT_EQ(library.add_recipes(kBlank), std::vector<std::string>{"s2"}) << "a name is taught once";
  EXPECT_EQ(library.get("s2", log).width, 256);

  const pm::Picture& placeholder = pm::PictureLibrary::placeholder();
  ASSERT_EQ(placeholder.width, 64);
  ASSERT_EQ(placeholder.height, 64);
  const std::uint8_t* corner = pixel(placeholder, 1, 1);
  EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2], corner[3]}), (std::vector<int>{255, 0, 255, 255}));
}

TEST(Pictures, PaintedPicturesHaveTheirSizeAndDiffer) {
  pm::PictureLibrary library;
  pm::content::add_pictures(library);
  pm::Log log;
  std::set<std::uint64_t> hashes;
  const std::vector<std::string> names = library.names();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const pm::Picture& p = library.get(name, log);
    ASSERT_GT(p.width, 0);
    ASSERT_EQ(p.rgba.size(), static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4);
    EXPECT_FALSE(uniform(p));
    // insert reports false when the hash is already there, which means two names were painted
    // alike.
    EXPECT_TRUE(hashes.insert(pixel_hash(p)).second) << "looks like another picture";
    EXPECT_EQ(&library.get(name, log), &p) << "painted once and kept";
  }
  for (const std::string& prize : catalogue_pictures()) {
    const pm::Picture& p = library.get(prize, log);
    // The list mixes prizes and machines; the name's prefix tells which height to expect.
    const bool machine = prize.starts_with("stage");
    EXPECT_EQ(p.width, 256) << prize;
    EXPECT_EQ(p.height, machine ? 320 : 256) << prize;
  }
  EXPECT_EQ(library.get("icon_0", log).width, 64);
  EXPECT_EQ(library.get("icon_0", log).height, 64);
}

TEST(Pictures, PainterCoversShapesWithSoftEdges) {
  pm::Picture p = pm::Painter::blank(32, 32);
  pm::Painter painter(p);
  // The right edge lies at x = 16 + 9.5 = 25.5 on the line y = 16.5, which is the centre of pixel
  // (25, 16). Half of that pixel is covered, so its alpha is about 255 / 2.
  painter.circle({16, 16.5f}, 9.5f, {pm::rgb(0xff0000)});
  EXPECT_EQ(pixel(p, 16, 16)[3], 255);  // inside
  EXPECT_EQ(pixel(p, 1, 1)[3], 0);      // outside
  const int edge = pixel(p, 25, 16)[3];  // the edge passes through this pixel's centre
  EXPECT_NEAR(edge, 128, 2);

  // Lettering needs a font, so this part is left out where none could be loaded.
  if (pm::Painter::font_error().empty()) {
    pm::Picture t = pm::Painter::blank(64, 64);
    pm::Painter text(t);
    EXPECT_TRUE(text.text("S", {32, 32}, 48, {pm::rgb(0xffffff)}));
    EXPECT_FALSE(uniform(t));
  }
}

TEST(Pictures, WritePngWritesAFileOrSaysWhy) {
  const fs::path dir = fs::path(testing::TempDir()) / "purumochi_png_test";
  fs::create_directories(dir);
  std::string error;
  ASSERT_TRUE(pm::write_png(pm::PictureLibrary::placeholder(), dir / "placeholder.png", &error)) << error;
  std::ifstream in(dir / "placeholder.png", std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  // A PNG file starts with a byte outside ASCII, followed by these three letters.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");

  EXPECT_FALSE(pm::write_png(pm::Picture{}, dir / "empty.png", &error));
  EXPECT_NE(error.find("empty"), std::string::npos);
  // The writer does not create a missing folder; it fails and names the path.
  EXPECT_FALSE(pm::write_png(pm::PictureLibrary::placeholder(), dir / "no_such_dir" / "x.png", &error));
  EXPECT_NE(error.find("no_such_dir"), std::string::npos);
  // A failed ASSERT above returns before this and leaves the folder behind, which
  // create_directories accepts on the next run.
  fs::remove_all(dir);
}

}  // namespace
