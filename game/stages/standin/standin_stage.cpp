#include "game/stages/standin/standin_stage.h"

namespace {
template <class T>
void DescribeStandin(host::KindBuilder<T>& k) {
  game::DescribeSkeleton(k);
}

host::Register<scene3> reg3("scene3", DescribeStandin<scene3>);
host::Register<scene4> reg4("scene4", DescribeStandin<scene4>);
host::Register<scene5> reg5("scene5", DescribeStandin<scene5>);
host::Register<scene8> reg8("scene8", DescribeStandin<scene8>);
host::Register<scene9> reg9("scene9", DescribeStandin<scene9>);
host::Register<scene6> reg6("scene6", DescribeStandin<scene6>);
host::Register<scene7> reg7("scene7", DescribeStandin<scene7>);
host::Register<scene10> reg10("scene10", DescribeStandin<scene10>);
host::Register<scene11> reg11("scene11", DescribeStandin<scene11>);
}  // namespace
