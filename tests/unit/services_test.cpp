// The services' small pieces that scenario scripts cannot reach: anchors that
// something else moved, and the frame-rate text's number format.
#include <gtest/gtest.h>

#include "services/safe.h"
#include "services/sas.h"
#include "test_engine.h"

namespace pm {
namespace {

using services::SAFE;

struct SafePanel : ::testing::Test {
  std::unique_ptr<Engine> engine = test::make_engine<SAFE>();
  Rect* rect = nullptr;

  void SetUp() override {
    engine->set_screen_size({1000, 2000});
    engine->set_safe_area({0, 100, 1000, 1800});
    ASSERT_EQ(engine->load_scene_now("safe_panel"), "");
    rect = engine->find("Panel")->get<Rect>();
  }
};

// Built inside the safe area, before any frame; the offsets stay as authored.
TEST_F(SafePanel, AnchorsFollowTheSafeAreaOnly) {
  EXPECT_FLOAT_EQ(rect->anchor_min.y, 0.05f);
  EXPECT_FLOAT_EQ(rect->anchor_max.y, 0.95f);
  EXPECT_FLOAT_EQ(rect->size.x, -40);

  // While the safe area stays, anchors moved by anything else are left alone.
  rect->anchor_min = {0.2f, 0.2f};
  engine->run_frame(1.0f / 60);
  engine->run_frame(1.0f / 60);
  EXPECT_FLOAT_EQ(rect->anchor_min.x, 0.2f);

  // A new safe area (the phone turned) is applied on the next frame.
  engine->set_screen_size({2000, 1000});
  engine->set_safe_area({100, 0, 1800, 1000});
  engine->run_frame(1.0f / 60);
  EXPECT_FLOAT_EQ(rect->anchor_min.x, 0.05f);
  EXPECT_FLOAT_EQ(rect->anchor_min.y, 0);
  EXPECT_FLOAT_EQ(rect->anchor_max.x, 0.95f);
  EXPECT_FLOAT_EQ(rect->anchor_max.y, 1);
}

TEST(FrameRateText, UpToSevenSignificantDigits) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0, "0"},          {60, "60"},          {59.98765f, "59.98765"}, {1.0f / 3, "0.3333333"},
      {62, "62"},        {1234567, "1234567"}, {12345678, "1.234568E+07"}, {0.0000123f, "1.23E-05"},
  };
  for (const auto& c : cases) EXPECT_EQ(services::general_number(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace pm
