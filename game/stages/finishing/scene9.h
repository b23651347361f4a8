#pragma once
// Stage 9 (build index 8): the colour bar brings three houses; the one tapped
// sets the colour of the brush, the bucket and the four paint coats. Then at
// each wall the brush is dipped and the wall painted; brush and bucket drop
// away after the fourth, and a video advert comes before the reward.
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

class scene9 : public game::StageScript {
 public:
  scene9();

  void Start() override;

  void BarIn();
  void BarBtnTrue();
  void HouseButton(int num);
  void BarOut();
  void CameraMove1();
  void CameraMove2();
  void CameraMove3();
  void CameraMove4();
  void baltiIn1();
  void baltiIn2();
  void baltiIn3();
  void baltiIn4();
  void brushIn1();
  void brushIn2();
  void brushIn3();
  void brushIn4();
  void addDrag1();
  void addDrag2();
  void addDrag3();
  void addDrag4();
  void brushBack1();
  void brushBack2();
  void brushBack3();
  void brushBack4();
  void addDrag11();
  void addDrag22();
  void addDrag33();
  void addDrag44();
  void brushBack11();
  void brushBack22();
  void brushBack33();
  void brushBack44();
  void baltiOut();
  void next1() override;

  static void Describe(host::KindBuilder<scene9>& k);

 private:
  // The steps every wall runs, w = 0..3.
  void CameraMove(int w);
  void baltiIn(int w);
  void brushIn(int w);
  void addDip(int w);
  void brushBackFromDip(int w);
  void addPaint(int w);
  void brushBackPainted(int w);
};
