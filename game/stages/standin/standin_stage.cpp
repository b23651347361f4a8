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
}  // namespace
