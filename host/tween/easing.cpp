/*
 * Out-of-line entry to the inline easing curves.
 */
#include "host/tween/curves.h"
#include "host/tween/service.h"

namespace host {

// Clamps v first: 1.5 counts as 1.
float Evaluate(Ease e, float v) { return curves::Curve(e, v); }

}  // namespace host
