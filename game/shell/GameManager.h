#pragma once
// Values that pass between a stage script and its tools, and from one stage to
// a later one. Lives for the whole process; stages reset what they own.

class GameManager {
 public:
  static GameManager* Instance();
  // Tests begin a fresh process state with this.
  static void ResetForTests();

  // Each field: who writes it; who reads it; what it means. The flags p1 to p8 are the open
  // steps of the tool being dragged (writer, reader: the step): the stage sets a step's flag as
  // it opens it; the tool's drag reads them to know where its hint points and which area it
  // works on, and clears its own when the step is done.
  int count = 0;  // scene4 (0 at start, +1 in addDragKandi); scene4, its drags, LayerCollider; wall course 1-14
  bool exit = false;  // mainmenu (true in exit1, false in play); mainmenu each frame; back may open the exit box
  int FireNumber = 0;  // scene1 (0 at start, +1 a fire tap); scene1; shots fired 0-3: angle, ball, what falls
  int DebrisNumber = 0;  // TruckCollider (+1 a piece caught); its log line; debris loaded, never reset in a run
  int PillarNumber = 0;  // scene3 (+1 in TruckIn2, 0 after the third); scene3; the concrete layer poured, 1-3
  int PillarCount = 0;  // scene5 (+1 in CameraMove1, 0 after the 20th); scene5; the pillar being raised, 1-20
  int LayerNum = 0;  // scene8 (BaltiIn1-4); KandiCollider, s8_Drag1; the plaster patch to fill next, 1-20
  int LayerNum1 = 0;  // scene8 (0 at start, BaltiIn1); KandiCollider's log; wall 1's open patch, 0 when none
  int LayerNum2 = 0;  // scene8 (0 at start, BaltiIn2); KandiCollider's log; wall 2's open patch, 0 when none
  int LayerNum3 = 0;  // scene8 (0 at start, BaltiIn3); KandiCollider's log; wall 3's open patch, 0 when none
  int LayerNum4 = 0;  // scene8 (0 at start, BaltiIn4); KandiCollider's log; wall 4's open patch, 0 when none
  bool aarroo = false;  // KandiCollider (true: plaster taken, false: laid); s8_Drag1; the trowel is loaded
  bool p1 = false;  // scene8 PlannerDrag1, s8_Drag2: smooth wall 1 | scene9 addDrag1, paint_Drag1: dip for wall 1
  bool p2 = false;  // scene8 PlannerDrag2, s8_Drag2: smooth wall 2 | scene9 addDrag11, paint_Drag1: paint wall 1
  bool p3 = false;  // scene8 PlannerDrag3, s8_Drag2: smooth wall 3 | scene9 addDrag2, paint_Drag1: dip for wall 2
  bool p4 = false;  // scene8 PlannerDrag4, s8_Drag2: smooth wall 4 | scene9 addDrag22, paint_Drag1: paint wall 2
  bool p5 = false;  // scene9 addDrag3, paint_Drag1: dip for wall 3
  bool p6 = false;  // scene9 addDrag33, paint_Drag1: paint wall 3
  bool p7 = false;  // scene9 addDrag4, paint_Drag1: dip for wall 4
  bool p8 = false;  // scene9 addDrag44, paint_Drag1: paint wall 4
  int ColourNumber = 0;  // scene9 HouseButton; scene9, stages 10-12 on awake; 1 blue, 2 red, 3 pink, 0 none yet

 private:
  GameManager() = default;
  static GameManager* instance;
};
