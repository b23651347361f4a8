#pragma once
// The trigger "kaaandi" that rides on the trowel in stage 8: it loads the
// trowel at the bucket's plaster "bLayer", and lays the load on the open patch,
// which calls the stage back for the next one.
#include "host/api.h"

class KandiCollider : public host::Behaviour {
 public:
  void OnTriggerEnter(host::Object& other) override;
};
