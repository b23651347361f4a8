#include "game/stages/standin/standin_stage.h"

namespace {
template <class T>
void DescribeStandin(host::KindBuilder<T>& k) {
  game::DescribeSkeleton(k);
  k.Yields();
}

host::Register<game::StandinStage<3>> reg3("scene3", DescribeStandin<game::StandinStage<3>>);
host::Register<game::StandinStage<4>> reg4("scene4", DescribeStandin<game::StandinStage<4>>);
host::Register<game::StandinStage<5>> reg5("scene5", DescribeStandin<game::StandinStage<5>>);
host::Register<game::StandinStage<6>> reg6("scene6", DescribeStandin<game::StandinStage<6>>);
host::Register<game::StandinStage<7>> reg7("scene7", DescribeStandin<game::StandinStage<7>>);
host::Register<game::StandinStage<10>> reg10("scene10", DescribeStandin<game::StandinStage<10>>);
host::Register<game::StandinStage<11>> reg11("scene11", DescribeStandin<game::StandinStage<11>>);
}  // namespace
