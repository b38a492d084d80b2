// Two engines in one process (a test host, odds, the replay check) each keep
// their own values of the launch: nothing one sets is seen by the other.
#include <gtest/gtest.h>

#include "app/runtime.h"
#include "data/coins.h"
#include "engine/engine.h"
#include "lobby/ikerude.h"
#include "machine/oya.h"
#include "services/AD.h"
#include "services/BANNER.h"
#include "services/REWARD.h"

namespace pm {
namespace {

struct Launched {
  app::TempDir dir;
  std::unique_ptr<Engine> engine;

  Launched() {
    app::RuntimeOptions options;
    options.data_dir = dir.path();
    engine = app::make_engine(options);
    EXPECT_EQ(app::boot(*engine), "");
    engine->run_frame(1.0f / 60);
  }
  Engine& e() { return *engine; }
  std::string field(const char* type, const char* name) const {
    return *engine->registry().find(type)->field(name)->get_global(engine->process_state(), -1);
  }
  std::size_t live(const TypeInfo* type) const {
    std::size_t n = 0;
    for (Component* c : engine->components_of(*type)) n += !c->object().removal_requested();
    return n;
  }
};

TEST(ProcessState, TwoEnginesShareNoValueOfTheLaunch) {
  Launched a, b;
  // Each lobby keeps its own ad components: neither takes the other's for its live one.
  for (const char* type : {"AD", "BANNER"}) {
    EXPECT_EQ(a.live(a.e().registry().find(type)), 1u) << type;
    EXPECT_EQ(b.live(b.e().registry().find(type)), 1u) << type;
  }

  data::Coins::add(a.e(), 30);
  machine::oya::atarikana(a.e()) = 5;
  services::REWARD::rewardnow(a.e()) = false;
  a.e().process_state().get<lobby::ikerude::NoticeClosed>().kou = true;

  EXPECT_EQ(data::Coins::balance(a.e()), 50);
  EXPECT_EQ(data::Coins::balance(b.e()), 20);
  EXPECT_EQ(machine::oya::atarikana(b.e()), 0);
  EXPECT_TRUE(services::REWARD::rewardnow(b.e()));
  // What the scenario driver reads, engine by engine.
  EXPECT_EQ(a.field("ikerude", "money"), "50");
  EXPECT_EQ(b.field("ikerude", "money"), "20");
  EXPECT_EQ(a.field("ikerude", "kou"), "true");
  EXPECT_EQ(b.field("ikerude", "kou"), "false");
  EXPECT_EQ(a.field("oya", "atarikana"), "5");
  EXPECT_EQ(b.field("REWARD", "rewardnow"), "true");

  // A new launch of one engine starts its values again and leaves the other's.
  machine::oya::atarikana(b.e()) = 3;
  a.e().reset_process();
  EXPECT_EQ(machine::oya::atarikana(a.e()), 0);
  EXPECT_EQ(data::Coins::balance(a.e()), 0);
  EXPECT_TRUE(services::REWARD::rewardnow(a.e()));
  EXPECT_EQ(a.field("ikerude", "kou"), "false");
  EXPECT_EQ(machine::oya::atarikana(b.e()), 3);
  EXPECT_EQ(data::Coins::balance(b.e()), 20);
}

}  // namespace
}  // namespace pm
