// Three-dimensional gradient noise for the water. Each corner of the unit
// lattice gets a pseudo-random gradient; a point's value blends the gradients'
// dot products with its offsets from the eight corners around it, eased by a
// quintic curve so the surface has no creases. Values lie within about -1..1
// and are 0 at every lattice point.

// Scrambles the bits of a lattice corner into one well-mixed word.
uint noiseScramble(uvec3 corner) {
	uint h = corner.x * 0x178f3197u + corner.y * 0x4e00e573u + corner.z * 0x579783c3u;
	h ^= h >> 15u;
	h *= 0x1280f161u;
	h ^= h >> 12u;
	h *= 0xe1a96f47u;
	h ^= h >> 15u;
	return h;
}

// One of the twelve directions to the middles of a cube's edges.
vec3 noiseGradient(uint h) {
	float first = (h & 1u) != 0u ? -1.0 : 1.0;
	float second = (h & 2u) != 0u ? -1.0 : 1.0;
	uint plane = (h >> 2u) % 3u;
	if (plane == 0u) {
		return vec3(first, second, 0.0);
	}
	if (plane == 1u) {
		return vec3(first, 0.0, second);
	}
	return vec3(0.0, first, second);
}

float noiseCorner(uvec3 cell, vec3 offset, vec3 corner) {
	return dot(noiseGradient(noiseScramble(cell + uvec3(corner))), offset - corner);
}

float cnoise(vec3 p) {
	vec3 base = floor(p);
	vec3 f = p - base;
	uvec3 cell = uvec3(ivec3(base));
	vec3 w = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);

	float n000 = noiseCorner(cell, f, vec3(0.0, 0.0, 0.0));
	float n100 = noiseCorner(cell, f, vec3(1.0, 0.0, 0.0));
	float n010 = noiseCorner(cell, f, vec3(0.0, 1.0, 0.0));
	float n110 = noiseCorner(cell, f, vec3(1.0, 1.0, 0.0));
	float n001 = noiseCorner(cell, f, vec3(0.0, 0.0, 1.0));
	float n101 = noiseCorner(cell, f, vec3(1.0, 0.0, 1.0));
	float n011 = noiseCorner(cell, f, vec3(0.0, 1.0, 1.0));
	float n111 = noiseCorner(cell, f, vec3(1.0, 1.0, 1.0));

	float lower = mix(mix(n000, n100, w.x), mix(n010, n110, w.x), w.y);
	float upper = mix(mix(n001, n101, w.x), mix(n011, n111, w.x), w.y);
	return mix(lower, upper, w.z);
}
