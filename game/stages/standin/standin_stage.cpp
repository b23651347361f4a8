#include "game/stages/standin/standin_stage.h"

namespace {
template <class T>
void DescribeStandin(host::KindBuilder<T>& k) {
  game::DescribeSkeleton(k);
  k.Yields();
}

host::Register<game::StandinStage<8>> reg8("scene8", DescribeStandin<game::StandinStage<8>>);
host::Register<game::StandinStage<9>> reg9("scene9", DescribeStandin<game::StandinStage<9>>);
host::Register<game::StandinStage<6>> reg6("scene6", DescribeStandin<game::StandinStage<6>>);
host::Register<game::StandinStage<7>> reg7("scene7", DescribeStandin<game::StandinStage<7>>);
host::Register<game::StandinStage<10>> reg10("scene10", DescribeStandin<game::StandinStage<10>>);
host::Register<game::StandinStage<11>> reg11("scene11", DescribeStandin<game::StandinStage<11>>);
}  // namespace
