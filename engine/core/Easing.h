#pragma once

namespace orva {

// Elastic ease-out from b by c over d; -1 picks each optional argument's default.
float easeOutElastic(float t, float b, float c, float d, float period = -1.0f, float amplitude = -1.0f,
                     float shift = -1.0f);

} // namespace orva
