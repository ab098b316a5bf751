#version 150
// Shows the 3-D view with a soft vignette centred right of the 256-pixel panel strip and a touch more colour.
// The picture is as large as the window, so each pixel reads its own texel.
in vec2 uv;
out vec4 outColor;
uniform sampler2D picture;

void main() {
	vec2 size = vec2(textureSize(picture, 0));
	vec3 colour = texelFetch(picture, ivec2(gl_FragCoord.xy), 0).rgb;
	vec2 centre = vec2((128.0 + size.x * 0.5) / size.x, 0.5);
	vec2 away = (uv - centre) * vec2(size.x / size.y, 1.0);
	colour *= mix(0.78, 1.0, smoothstep(1.25, 0.35, length(away)));
	float grey = dot(colour, vec3(0.299, 0.587, 0.114));
	colour = mix(vec3(grey), colour, 1.08);
	outColor = vec4(colour, 1.0);
}
