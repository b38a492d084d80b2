// The collection book as a player opens it from the lobby with the banner up,
// on each shape of screen: the prizes' names are drawn large enough to read,
// the title sits on the page (a tall phone's spare height goes round the
// book, not between its title and its page), and on a wide window the page
// is drawn larger with the title beside it. Measured through the layout as
// drawn; nothing is drawn here.
#include <gtest/gtest.h>

#include <string>

#include "app/layout_probe.h"
#include "app/runtime.h"
#include "engine/engine.h"
#include "ui/ui.h"
#include "ui/ui_layout.h"

namespace pm {
namespace {

struct Shape {
  const char* name;
  Vec2 pixels;
  ScreenRect safe;
  bool wide;
};

const Shape kShapes[] = {
    {"phone 9:16", {720, 1280}, {0, 0, 720, 1280}, false},
    {"notched phone", {1080, 2340}, {0, 102, 1080, 2106}, false},
    {"tall phone 9:20", {1440, 3200}, {0, 0, 1440, 3200}, false},
    {"tablet 3:4", {1536, 2048}, {0, 0, 1536, 2048}, false},
    {"desktop 16:9", {1280, 720}, {0, 0, 1280, 720}, true},
};

TEST(BookLayoutTest, NamesReadAndTheTitleSitsOnThePageOnEveryScreen) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    app::TempDir data;
    app::RuntimeOptions options;
    options.data_dir = data.path();
    auto engine = app::make_engine(options);
    engine->set_screen_size(shape.pixels);
    engine->set_safe_area(shape.safe);
    engine->set_canvas_size(canvas_view(*engine).size);
    ASSERT_EQ(app::boot(*engine), "");
    for (int i = 0; i < 72; ++i) engine->run_frame(1.0f / 60);
    ASSERT_TRUE(banner_strip(*engine, engine->canvas_size())) << "the banner is up";
    for (const char* dialog : {"NoticePanel", "RatePanel"})
      for (GameObject* o : engine->find_all(dialog)) o->set_active(false);
    const auto book = engine->find_all("BookPanel");
    ASSERT_EQ(book.size(), 1u);
    book.front()->set_active(true);
    for (int i = 0; i < 4; ++i) engine->run_frame(1.0f / 60);

    const CanvasView view = canvas_view(*engine);
    const UiElement *name = nullptr, *title = nullptr, *page = nullptr;
    for (const UiElement& e : layout_ui(*engine, view.size)) {
      const std::string& n = e.object->name();
      if (n == "CellName" && e.object->parent()->parent()->name() == "PageCentre" && !name) name = &e;
      if (n == "BookTitle") title = &e;
      if (n == "PageCentre") page = &e;
    }
    ASSERT_TRUE(name && title && page);
    EXPECT_GE(name->object->get<Text>()->size * name->scale * view.scale, 16.f) << "name's glyph size in pixels";
    if (shape.wide) {
      EXPECT_LE(title->box.x1, page->box.x0) << "the title stands beside the page";
    } else {
      const float gap = title->box.y0 - page->box.y1;
      EXPECT_GE(gap, 0.f);
      EXPECT_LE(gap, 16.f) << "the title sits on the page";
    }
    EXPECT_EQ(app::LayoutProbe(*engine).faults(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace pm
