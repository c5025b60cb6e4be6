#version 440
// The backdrop's glow: two meshes of the artwork's nine colours (the second one scaled,
// turning and added on top), a slow hue drift, soft blending in place of a blur and a
// radial fade toward the edges. All motion follows one clock value, t.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float t;
    float aspect;
    float strength;
    vec4 c0; vec4 c1; vec4 c2; vec4 c3; vec4 c4; vec4 c5; vec4 c6; vec4 c7; vec4 c8;
};

const float TAU = 6.28318530718;

void meshPoints(float s, out vec2 p[9])
{
    float x1 = 0.5 + 0.3 * sin(TAU * s / 6.0);
    float y3 = 0.5 + 0.3 * sin(TAU * s / (28.0 / 3.0) + 1.0);
    float x4 = 0.5 + 0.34 * sin(TAU * s / (22.0 / 3.0) + 2.0);
    float y4 = 0.5 + 0.34 * sin(TAU * s / (26.0 / 3.0));
    float y5 = 0.5 + 0.3 * sin(TAU * s / (20.0 / 3.0) + 3.0);
    float x7 = 0.5 + 0.3 * sin(TAU * s / 10.0 + 4.0);
    p[0] = vec2(0.0, 0.0); p[1] = vec2(x1, 0.0); p[2] = vec2(1.0, 0.0);
    p[3] = vec2(0.0, y3);  p[4] = vec2(x4, y4);  p[5] = vec2(1.0, y5);
    p[6] = vec2(0.0, 1.0); p[7] = vec2(x7, 1.0); p[8] = vec2(1.0, 1.0);
}

// A smooth blend of the colours by their points' distance: the mesh seen through a blur.
vec3 mesh(vec2 uv, float s, bool reversed)
{
    vec2 p[9];
    meshPoints(s, p);
    vec4 c[9] = vec4[9](c0, c1, c2, c3, c4, c5, c6, c7, c8);
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int i = 0; i < 9; ++i) {
        vec2 d = (uv - p[i]) * vec2(aspect, 1.0) / max(aspect, 1.0);
        float w = exp(-dot(d, d) / 0.045);
        sum += (reversed ? c[8 - i].rgb : c[i].rgb) * w;
        total += w;
    }
    return sum / max(total, 1e-4);
}

vec3 hueRotate(vec3 rgb, float degrees)
{
    const mat3 toYIQ = mat3(0.299, 0.596, 0.211, 0.587, -0.274, -0.523, 0.114, -0.322, 0.312);
    const mat3 toRGB = mat3(1.0, 1.0, 1.0, 0.956, -0.272, -1.106, 0.621, -0.647, 1.703);
    vec3 yiq = toYIQ * rgb;
    float a = radians(degrees);
    float ca = cos(a), sa = sin(a);
    yiq.yz = vec2(yiq.y * ca - yiq.z * sa, yiq.y * sa + yiq.z * ca);
    return toRGB * yiq;
}

void main()
{
    vec2 uv = qt_TexCoord0;
    vec3 base = mesh(uv, t, false);

    float angle = radians(mod(t * 360.0 / 48.0, 360.0));
    vec2 q = (uv - 0.5) * vec2(aspect, 1.0);
    q = mat2(cos(angle), sin(angle), -sin(angle), cos(angle)) * q;
    q = q / vec2(aspect, 1.0) / 1.5 + 0.5;
    vec3 overlay = mesh(q, 0.7 * t + 40.0, true);

    vec3 colour = clamp(base + overlay * 0.45, 0.0, 1.0);
    colour = clamp(hueRotate(colour, 10.0 * sin(TAU * t / 13.6)), 0.0, 1.0);

    vec2 r = (uv - 0.5) * vec2(aspect, 1.0) / max(aspect, 1.0);
    float dist = length(r) / 0.55;
    float mask = dist < 0.5 ? mix(1.0, 0.6, dist / 0.5) : mix(0.6, 0.0, clamp((dist - 0.5) / 0.5, 0.0, 1.0));

    float a = mask * strength * qt_Opacity;
    fragColor = vec4(colour * a, a);
}
