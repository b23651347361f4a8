#pragma once
// The main menu (build index 0): the intro in which the man, the title and the
// horse slide in and the play and rate buttons spin into place; play, rate, the
// privacy panel, and the exit dialog that the back key opens once the intro is over.
#include "host/api.h"

class mainmenu : public host::Behaviour {
 public:
  host::ObjectRef Policy;     // the privacy panel
  host::ObjectRef CloseBtns;  // the button that closes it
  bool check = false;         // the back key may open the exit dialog (nothing is open)

  void Start() override;
  void Update() override;

  void step();
  void step1();
  void stepp1();
  void step2();
  void step3();
  void step4();
  void exit1();
  void play();
  void rate();
  void PrivacyPolicy();
  void CloseBtn();
  void yes();
  void no();

  static void Describe(host::KindBuilder<mainmenu>& k);

 private:
  void cd1();
  void cd2();
  static void SetMenuButtons(bool on);
};
