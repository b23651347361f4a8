#pragma once
// The privacy notice in the child's language: on the notice's text object, it
// puts the title and text for the language of the spoken praise (the host's
// "lang" setting) in place of the scene's English.
#include <string_view>

#include "host/api.h"

class PrivacyText : public host::Behaviour {
 public:
  host::ObjectRef title;  // the notice's heading

  void Awake() override;

  struct Notice {
    const char* lang;
    const char* title;
    const char* text;
  };
  // The notice for a two-letter code; null for English and unknown codes.
  static const Notice* For(std::string_view lang);

  static void Describe(host::KindBuilder<PrivacyText>& k);
};
