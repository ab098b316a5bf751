#version 150
// The full-window quad: positions arrive in clip space.
in vec3 aVertexPosition;
in vec2 aVertexUVs;
out vec2 uv;

void main() {
	uv = aVertexUVs;
	gl_Position = vec4(aVertexPosition, 1.0);
}
