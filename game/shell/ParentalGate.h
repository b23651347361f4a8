#pragma once
// The grown-ups' question in front of every link that leaves the game: a sum
// of two two-digit numbers, answered on a keypad. A right answer opens the
// link; a wrong digit, the close button or the back key returns to the game
// with nothing opened. `--no-parental-gate` opens links at once.
//
// A sum rather than "hold two buttons": the host follows one finger, and a
// child of three to eight taps two right digits out of a hundred by chance
// about once in a hundred tries, and cannot do the sum.
#include <functional>
#include <string>

#include "host/api.h"

class ParentalGate : public host::Behaviour {
 public:
  // Opens `url` through the gate (or at once when the gate is switched off).
  static void Open(const std::string& url);
  // Asks the same question before a step for grown-ups only (their corner).
  static void Ask(std::function<void()> then);
  // The gate is up, or closed in this frame: the back key and taps are its own.
  static bool Blocking();

  void Update() override;
  void Key(int digit);
  void Close();

  static void Describe(host::KindBuilder<ParentalGate>& k);
  // Tests begin a fresh process with this.
  static void ResetForTests();

 private:
  static void Shut();

  static std::string pending_;  // the link waiting for the right answer
  static std::function<void()> then_;  // or the step
  static std::string answer_;
  static std::string typed_;
  static double closedAt_;
};
