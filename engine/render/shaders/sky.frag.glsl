precision highp float;
in vec3 vDir;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uBottom;
uniform vec4 uTint;
uniform bool uTextured;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    vec4 c;
    if (uTextured) {
        vec2 uv = vec2(atan(d.x, -d.z) / 6.2831853 + 0.5, 0.5 - asin(clamp(d.y, -1.0, 1.0)) / 3.1415926);
        c = texture(uTex, uv);
    } else if (d.y >= 0.0) {
        c = mix(uHorizon, uTop, pow(d.y, 0.6));
    } else {
        c = mix(uHorizon, uBottom, pow(-d.y, 0.4));
    }
    fragColor = vec4((c * uTint).rgb, 1.0);
}
