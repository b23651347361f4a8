#pragma once
// On the trowel "kandi": receives its animations' events. `stops` fires as the
// blade comes out of the bucket and shows the mortar on it; `completed` ends a
// spreading stroke and puts the trowel back at rest.
#include "host/api.h"

class anims : public host::Behaviour {
 public:
  void stops();
  void completed();
};
