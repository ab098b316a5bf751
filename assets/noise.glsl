// Three-dimensional gradient noise for the water. Each corner of the unit
// lattice gets a pseudo-random gradient, one of the eight directions to the
// corners of a cube; a point's value blends the gradients' dot products with
// its offsets from the eight corners around it, eased by a quintic curve so
// the surface has no creases. The water calls it five times a pixel, so it
// is kept lean: each axis multiplies its lattice coordinate once, and a
// corner's hash is the three shares mixed by one multiplication. Scaled to
// the spread of edge-direction gradient noise, its values lie within about
// -1..1 and are 0 at every lattice point.

// Per axis: the multiplier that spreads a lattice coordinate over the word.
const uvec3 noiseAxes = uvec3(0x8da6b343u, 0xd8163841u, 0xcb1ab31fu);

// The dot product of a corner's gradient with the offset from that corner.
float noiseCorner(uint shares, vec3 offset) {
	uint h = shares * 0x9e3779b1u;
	h ^= h >> 16u;
	vec3 signs = vec3((uvec3(h) >> uvec3(8u, 9u, 10u)) & 1u) * -2.0 + 1.0;
	return dot(signs, offset);
}

float cnoise(vec3 p) {
	vec3 base = floor(p);
	vec3 f = p - base;
	vec3 g = f - 1.0;
	uvec3 low = uvec3(ivec3(base)) * noiseAxes;
	uvec3 high = low + noiseAxes;
	vec3 w = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);

	float n000 = noiseCorner(low.x ^ low.y ^ low.z, vec3(f.x, f.y, f.z));
	float n100 = noiseCorner(high.x ^ low.y ^ low.z, vec3(g.x, f.y, f.z));
	float n010 = noiseCorner(low.x ^ high.y ^ low.z, vec3(f.x, g.y, f.z));
	float n110 = noiseCorner(high.x ^ high.y ^ low.z, vec3(g.x, g.y, f.z));
	float n001 = noiseCorner(low.x ^ low.y ^ high.z, vec3(f.x, f.y, g.z));
	float n101 = noiseCorner(high.x ^ low.y ^ high.z, vec3(g.x, f.y, g.z));
	float n011 = noiseCorner(low.x ^ high.y ^ high.z, vec3(f.x, g.y, g.z));
	float n111 = noiseCorner(high.x ^ high.y ^ high.z, vec3(g.x, g.y, g.z));

	float lower = mix(mix(n000, n100, w.x), mix(n010, n110, w.x), w.y);
	float upper = mix(mix(n001, n101, w.x), mix(n011, n111, w.x), w.y);
	return mix(lower, upper, w.z) * 0.814;
}
