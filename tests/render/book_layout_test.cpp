// The collection book as a player opens it from the lobby with the banner up,
// on each shape of screen: the prizes' names are drawn large enough to read,
// the title sits on the page (a tall phone's spare height goes round the
// book, not between its title and its page), and on a wide window the page
// is drawn larger with the title beside it. Measured through the layout as
// drawn; nothing is drawn here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/layout_probe.h"
#include "screen_shapes.h"
#include "ui/ui.h"

namespace pm {
namespace {

TEST(BookLayoutTest, NamesReadAndTheTitleSitsOnThePageOnEveryScreen) {
  for (const test::ScreenShape& shape : test::kScreenShapes) {
    SCOPED_TRACE(shape.name);
    const bool wide = shape.pixels.x > shape.pixels.y;
    app::TempDir data;
    auto engine = test::lobby_on_screen(data, shape);
    ASSERT_TRUE(banner_strip(*engine, engine->canvas_size())) << "the banner is up";
    for (const char* dialog : {"NoticePanel", "RatePanel"})
      for (GameObject* o : engine->find_all(dialog)) o->set_active(false);
    const auto book = engine->find_all("BookPanel");
    ASSERT_EQ(book.size(), 1u);
    book.front()->set_active(true);
    for (int i = 0; i < 4; ++i) engine->run_frame(1.0f / 60);

    const CanvasView view = canvas_view(*engine);
    const UiElement *name = nullptr, *title = nullptr, *page = nullptr;
    const std::vector<UiElement> laid_out = layout_ui(*engine, view.size);
    for (const UiElement& e : laid_out) {
      const std::string& n = e.object->name();
      if (n == "CellName" && e.object->parent()->parent()->name() == "PageCentre" && !name) name = &e;
      if (n == "BookTitle") title = &e;
      if (n == "PageCentre") page = &e;
    }
    ASSERT_TRUE(name && title && page);
    EXPECT_GE(name->object->get<Text>()->size * name->scale * view.scale, 16.f) << "name's glyph size in pixels";
    if (wide) {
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
