#pragma once
// Values that pass between a stage script and its tools, and from one stage to
// a later one. Lives for the whole process; stages reset what they own.

class GameManager {
 public:
  static GameManager* Instance();
  // Tests begin a fresh process state with this.
  static void ResetForTests();

  int count = 0;
  bool exit = false;
  int FireNumber = 0;
  int DebrisNumber = 0;
  int PillarNumber = 0;
  int PillarCount = 0;
  int LayerNum = 0;
  int LayerNum1 = 0;
  int LayerNum2 = 0;
  int LayerNum3 = 0;
  int LayerNum4 = 0;
  bool aarroo = false;
  bool p1 = false;
  bool p2 = false;
  bool p3 = false;
  bool p4 = false;
  bool p5 = false;
  bool p6 = false;
  bool p7 = false;
  bool p8 = false;
  int ColourNumber = 0;

 private:
  GameManager() = default;
  static GameManager* instance;
};
