// GLRenderer, in sections:
//   1. shaders (GLSL kept to what both 3.30 core and ES 3.00 accept; only the preamble differs)
//   2. GL helpers: programs, meshes, textures
//   3. the frame: targets, the scene pass, particles, the UI pass, reading pixels back
//
// Performance rules: a steady frame allocates nothing (the draw lists and the UI vertex buffer
// keep their capacity), meshes are built and uploaded once per name, and the software rasteriser
// this must run well on pays per pixel: lighting is per vertex, fragments only multiply.
#include "platform/render/GLRenderer.hpp"

#include "platform/input/InputSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/navigation/NavigationSystem.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/FontAtlas.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/ProceduralMesh.hpp"
#include "platform/render/ProceduralTexture.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/UISystem.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

namespace platform
{
namespace
{
// ---------------------------------------------------------------------------------------------
// 1. Shaders

constexpr const char* DesktopPreamble = "#version 330 core\n";
constexpr const char* EsPreamble = "#version 300 es\nprecision highp float;\n";

constexpr int MaxShapes = 4;

// Meshes with blend shapes take their object's values as uniforms, one draw each; meshes without
// take them per instance, so that every object of one mesh and texture is one draw.
constexpr const char* MeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
#ifdef MORPH
layout(location = 4) in vec3 aShapePos0;
layout(location = 5) in vec3 aShapePos1;
layout(location = 6) in vec3 aShapePos2;
layout(location = 7) in vec3 aShapePos3;
layout(location = 8) in vec3 aShapeNrm0;
layout(location = 9) in vec3 aShapeNrm1;
layout(location = 10) in vec3 aShapeNrm2;
layout(location = 11) in vec3 aShapeNrm3;
uniform vec4 uWeights;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec4 uColor;
uniform vec4 uTexTransform; // scale xy, offset zw
#else
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iColor;
layout(location = 12) in vec4 iTexTransform;
#endif

uniform mat4 uViewProj;
uniform vec3 uSunDirection; // towards the sun
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;

out vec4 vColor;
out vec2 vUV;

void main()
{
#ifdef MORPH
    vec3 p = aPosition + aShapePos0 * uWeights.x + aShapePos1 * uWeights.y + aShapePos2 * uWeights.z
           + aShapePos3 * uWeights.w;
    vec3 n = aNormal + aShapeNrm0 * uWeights.x + aShapeNrm1 * uWeights.y + aShapeNrm2 * uWeights.z
           + aShapeNrm3 * uWeights.w;
    mat4 model = uModel;
    mat3 normalMatrix = uNormalMatrix;
    vec4 tint = uColor;
    vec4 texTransform = uTexTransform;
#else
    vec3 p = aPosition;
    vec3 n = aNormal;
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat3 normalMatrix = mat3(iNormal0, iNormal1, iNormal2);
    vec4 tint = iColor;
    vec4 texTransform = iTexTransform;
#endif
    vec3 N = normalize(normalMatrix * n);
    float sun = max(dot(N, uSunDirection), 0.0);
    vec3 ambient = mix(uGroundColor, uSkyColor, N.y * 0.5 + 0.5);
    vec3 albedo = mix(aColor.rgb, aColor.rgb * tint.rgb, aColor.a);
    vColor = vec4(albedo * (ambient + uSunColor * sun), tint.a);
    vUV = aUV * texTransform.xy + texTransform.zw;
    gl_Position = uViewProj * (model * vec4(p, 1.0));
}
)";

constexpr const char* MeshFragmentShader = R"(
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uTexture;
out vec4 fragColor;

void main()
{
    fragColor = vColor * texture(uTexture, vUV);
}
)";

constexpr const char* FlatVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUV;
out vec4 vColor;

void main()
{
    vUV = aUV;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";

// Images multiply their texture; text reads a distance field (0.5 on the outline) and keeps the
// edge one screen pixel soft whatever the size.
constexpr const char* FlatFragmentShader = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uDistanceField;
out vec4 fragColor;

void main()
{
    vec4 t = texture(uTexture, vUV);
    if (uDistanceField > 0.5)
    {
        float w = max(fwidth(t.r) * 0.7, 1.0 / 255.0);
        fragColor = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, t.r));
    }
    else
        fragColor = vColor * t;
}
)";

// ---------------------------------------------------------------------------------------------
// 2. GL helpers

GLuint Compile(GLenum kind, const char* preamble, const char* defines, const char* body, std::string& error)
{
    const GLuint s = glCreateShader(kind);
    const char* parts[] = {preamble, defines, body};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* preamble, const char* defines, const char* vs, const char* fs, std::string& error)
{
    const GLuint v = Compile(GL_VERTEX_SHADER, preamble, defines, vs, error);
    if (!v)
        return 0;
    const GLuint f = Compile(GL_FRAGMENT_SHADER, preamble, defines, fs, error);
    if (!f)
    {
        glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLuint MakeTexture(int w, int h, GLenum format, const void* pixels, bool repeat)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum internal = format == GL_RED ? GL_R8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

struct GpuMesh
{
    GLuint vao = 0, vertices = 0, shapes = 0, indices = 0;
    GLsizei indexCount = 0;
    int shapeCount = 0;
    float blobShadow = 0;
    Vec3 centre; // of the bounds, with every blend shape at full weight
    float radius = 0;
    int far = -1; // the index of the far version of the same mesh
};

// Per instance of a mesh without blend shapes: model matrix, normal matrix, colour, texture
// transform; inputs 4 to 12 of the static program.
constexpr int InstanceFloats = 16 + 9 + 4 + 4;

// Points the bound vertex array's instance inputs at `firstInstance` of the instance buffer.
void PointInstances(GLuint buffer, size_t firstInstance)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = InstanceFloats * sizeof(float);
    const size_t base = firstInstance * size_t(stride);
    auto at = [&](size_t floats) { return reinterpret_cast<void*>(base + floats * sizeof(float)); };
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride, at(c * 4));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, stride, at(16 + c * 3));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(25));
    glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, stride, at(29));
}

GpuMesh Upload(const MeshData& m, GLuint instanceBuffer)
{
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
    static_assert(sizeof(MeshVertex) == 12 * sizeof(float), "MeshVertex is read as 12 packed floats");
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));

    g.shapeCount = std::min<int>(int(m.shapes.size()), MaxShapes);
    if (g.shapeCount > 0)
    {
        // Per vertex: position delta, normal delta, for each shape in turn.
        std::vector<float> deltas;
        deltas.reserve(m.vertices.size() * size_t(g.shapeCount) * 6);
        for (size_t v = 0; v < m.vertices.size(); ++v)
            for (int s = 0; s < g.shapeCount; ++s)
            {
                const Vec3 dp = m.shapes[size_t(s)].positionDeltas[v];
                const Vec3 dn = m.shapes[size_t(s)].normalDeltas[v];
                deltas.insert(deltas.end(), {dp.x, dp.y, dp.z, dn.x, dn.y, dn.z});
            }
        glGenBuffers(1, &g.shapes);
        glBindBuffer(GL_ARRAY_BUFFER, g.shapes);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(deltas.size() * sizeof(float)), deltas.data(),
                     GL_STATIC_DRAW);
        const GLsizei shapeStride = GLsizei(sizeof(float)) * 6 * g.shapeCount;
        for (int s = 0; s < g.shapeCount; ++s)
        {
            const size_t base = size_t(s) * 6 * sizeof(float);
            glEnableVertexAttribArray(GLuint(4 + s));
            glVertexAttribPointer(GLuint(4 + s), 3, GL_FLOAT, GL_FALSE, shapeStride,
                                  reinterpret_cast<void*>(base));
            glEnableVertexAttribArray(GLuint(8 + s));
            glVertexAttribPointer(GLuint(8 + s), 3, GL_FLOAT, GL_FALSE, shapeStride,
                                  reinterpret_cast<void*>(base + 3 * sizeof(float)));
        }
    }
    else
    {
        for (GLuint a = 4; a <= 12; ++a)
        {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        PointInstances(instanceBuffer, 0);
    }
    glGenBuffers(1, &g.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    g.indexCount = GLsizei(m.indices.size());
    g.blobShadow = m.blobShadowRadius;
    g.centre = (m.boundsMin + m.boundsMax) * 0.5f;
    g.radius = (m.boundsMax - m.boundsMin).Length() * 0.5f;
    glBindVertexArray(0);
    return g;
}

// The longest axis of a transform's scale.
float MaxScale(const Mat4& m)
{
    const float x = Vec3(m.m[0][0], m.m[0][1], m.m[0][2]).SqrLength();
    const float y = Vec3(m.m[1][0], m.m[1][1], m.m[1][2]).SqrLength();
    const float z = Vec3(m.m[2][0], m.m[2][1], m.m[2][2]).SqrLength();
    return std::sqrt(std::max(x, std::max(y, z)));
}

// Below this radius on screen, in pixels, a mesh is drawn in its far version.
constexpr float FarPixels = 24;

// The inverse transpose of the model's 3x3 part, up to a positive factor (the shader normalises).
void NormalMatrix(const Mat4& m, float out[9], bool& mirrored)
{
    const Vec3 c0(m.m[0][0], m.m[0][1], m.m[0][2]);
    const Vec3 c1(m.m[1][0], m.m[1][1], m.m[1][2]);
    const Vec3 c2(m.m[2][0], m.m[2][1], m.m[2][2]);
    Vec3 n0 = Cross(c1, c2), n1 = Cross(c2, c0), n2 = Cross(c0, c1);
    const float det = Dot(c0, n0);
    mirrored = det < 0;
    const float sign = mirrored ? -1.0f : 1.0f;
    n0 *= sign;
    n1 *= sign;
    n2 *= sign;
    const float v[9] = {n0.x, n0.y, n0.z, n1.x, n1.y, n1.z, n2.x, n2.y, n2.z};
    std::copy(v, v + 9, out);
}

Mat4 Ortho(float w, float h)
{
    Mat4 m;
    m.m[0][0] = 2 / w;
    m.m[1][1] = 2 / h;
    m.m[2][2] = -1.0f / 1000.0f; // canvases keep their elements' z small; deep ones still show
    m.m[3][0] = -1;
    m.m[3][1] = -1;
    return m;
}

// The lights: a warm sun from the upper left behind the viewer, a pale sky and a warm bounce.
const Vec3 SunDirection = (Vec3(-0.45f, 1.0f, -0.6f)).Normalized();
constexpr Vec3 SunColor{0.56f, 0.52f, 0.45f};
constexpr Vec3 SkyColor{0.6f, 0.64f, 0.72f};
constexpr Vec3 GroundColor{0.42f, 0.38f, 0.36f};
constexpr Color DefaultBackground{0.55f, 0.78f, 0.95f, 1};

// Baking an atlas takes a sixth of a second; every renderer of the process shares one per font.
std::shared_ptr<const FontAtlas> SharedFont(const std::string& path, std::string& error)
{
    static std::unordered_map<std::string, std::shared_ptr<const FontAtlas>> cache;
    auto it = cache.find(path);
    if (it != cache.end())
        return it->second;
    auto font = std::make_shared<FontAtlas>();
    if (!font->Load(path, error))
        return nullptr;
    cache.emplace(path, font);
    return font;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// 3. The frame

struct GLRenderer::Impl
{
    RenderSettings settings;
    std::string preamble;

    // Meshes without blend shapes skip the morph attributes: the software rasteriser shades
    // vertices on the calling thread, and the eight unused inputs cost it a third of a frame.
    GLuint meshPrograms[2] = {0, 0}; // static, morphing
    GLuint flatProgram = 0;
    struct MeshUniforms
    {
        GLint viewProj, model, normalMatrix, color, weights, texTransform, sunDirection, sunColor, skyColor,
            groundColor, texture;
    } mu[2]{};
    struct
    {
        GLint projection, texture, distanceField;
    } fu{};

    std::vector<GpuMesh> meshes;
    std::unordered_map<std::string, int> meshIndex; // -1: not a mesh we know
    struct Texture
    {
        GLuint id = 0;            // 0: could not be read, drawn white
        bool translucent = false; // has pixels that are not opaque: drawn blended
    };
    std::unordered_map<std::string, Texture> textures;
    std::unordered_set<std::string> warned;
    GLuint white = 0, dot = 0;
    struct Font
    {
        std::shared_ptr<const FontAtlas> atlas; // null: could not be read
        GLuint texture = 0;
        bool borrowed = false; // the default font's, standing in for a missing one
    };
    // By the Text's font name; "" is the default font.
    std::unordered_map<std::string, Font> fonts;

    // The offscreen targets: multisampled draw buffer resolved into a single-sampled one.
    GLuint drawFbo = 0, resolveFbo = 0, colorRb = 0, depthRb = 0, resolveRb = 0;
    int targetW = 0, targetH = 0, targetSamples = 0;

    GLuint flatVao = 0, flatVbo = 0;
    size_t flatCapacity = 0;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    std::vector<float> instances;
    struct MeshBatch
    {
        size_t first, count; // in the list of draws
        size_t instance;     // its first instance, for meshes without blend shapes
    };
    std::vector<MeshBatch> meshBatches;

    struct Draw
    {
        int mesh;
        int morph; // the program: 1 for meshes with blend shapes
        GLuint texture;
        Mat4 model;
        Color color;
        float weights[MaxShapes];
        float texTransform[4];
        float normal[9];
        bool mirrored;
        float depth;
    };
    std::vector<Draw> opaque, translucent;
    struct Shadow
    {
        Vec3 centre;
        float radius;
        float alpha;
    };
    std::vector<Shadow> shadows;
    std::vector<UIDrawItem> uiItems;
    std::vector<const Renderer*> renderers;
    std::vector<const ParticleSystem*> particles;
    std::vector<const Joystick*> joysticks;
    std::vector<TextQuad> glyphs;
    struct FlatVertex
    {
        float x, y, z, u, v, r, g, b, a;
    };
    std::vector<FlatVertex> flat;
    struct Batch
    {
        GLuint texture;
        bool distanceField;
        bool world;
        GLint first;
        GLsizei count;
        bool lines = false;
        bool onTop = false; // a world batch drawn over everything (the debug overlay)
    };
    std::vector<Vec3> navTriangles;
    // Smoothed, in milliseconds: the frame's duration, and the CPU time of a draw (the last ones).
    double frameMs = 0, drawMs = 0;
    std::vector<Batch> batches;

    ~Impl()
    {
        for (const GpuMesh& g : meshes)
        {
            glDeleteVertexArrays(1, &g.vao);
            const GLuint buffers[] = {g.vertices, g.shapes, g.indices};
            glDeleteBuffers(3, buffers);
        }
        for (const auto& [name, t] : textures)
            if (t.id)
                glDeleteTextures(1, &t.id);
        const GLuint own[] = {white, dot};
        glDeleteTextures(2, own);
        for (const auto& [name, f] : fonts)
            if (f.texture && !f.borrowed)
                glDeleteTextures(1, &f.texture);
        DeleteTargets();
        glDeleteVertexArrays(1, &flatVao);
        glDeleteBuffers(1, &flatVbo);
        glDeleteBuffers(1, &instanceVbo);
        glDeleteProgram(meshPrograms[0]);
        glDeleteProgram(meshPrograms[1]);
        glDeleteProgram(flatProgram);
    }

    void DeleteTargets()
    {
        const GLuint fbos[] = {drawFbo, resolveFbo};
        glDeleteFramebuffers(2, fbos);
        const GLuint rbs[] = {colorRb, depthRb, resolveRb};
        glDeleteRenderbuffers(3, rbs);
        drawFbo = resolveFbo = colorRb = depthRb = resolveRb = 0;
        targetW = targetH = 0;
    }

    bool MakeTargets(int w, int h, int samples)
    {
        DeleteTargets();
        glGenFramebuffers(1, &drawFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
        glGenRenderbuffers(1, &colorRb);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
        glGenRenderbuffers(1, &depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (ok && samples > 0)
        {
            glGenFramebuffers(1, &resolveFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
            glGenRenderbuffers(1, &resolveRb);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveRb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb);
            ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        if (!ok)
        {
            DeleteTargets();
            return false;
        }
        targetW = w;
        targetH = h;
        targetSamples = samples;
        return true;
    }

    void EnsureTargets(int w, int h)
    {
        if (drawFbo && w == targetW && h == targetH)
            return;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        const int samples = std::clamp(settings.samples, 0, int(maxSamples));
        if (!MakeTargets(w, h, samples) && samples > 0 && !MakeTargets(w, h, 0))
            Log::Error("renderer: no offscreen framebuffer of " + std::to_string(w) + "x" +
                       std::to_string(h));
    }

    void WarnOnce(const std::string& key, const std::string& message)
    {
        if (warned.insert(key).second)
            Log::Warning(message);
    }

    int MeshFor(const std::string& name)
    {
        auto it = meshIndex.find(name);
        if (it != meshIndex.end())
            return it->second;
        MeshData data;
        int index = -1;
        if (BuildProceduralMesh(name, data, 0))
        {
            meshes.push_back(Upload(data, instanceVbo));
            index = int(meshes.size() - 1);
            BuildProceduralMesh(name, data, 1);
            meshes.push_back(Upload(data, instanceVbo));
            meshes[size_t(index)].far = index + 1;
        }
        else if (!name.empty())
            WarnOnce("mesh:" + name,
                     "renderer: no mesh is called \"" + name + "\"; its renderers draw nothing");
        meshIndex.emplace(name, index);
        return index;
    }

    // The default font for "", else a font file under the assets root.
    const Font& FontFor(const std::string& name, const std::string& assetsDir)
    {
        auto it = fonts.find(name);
        if (it != fonts.end())
            return it->second;
        const std::string path =
            name.empty() ? (settings.fontPath.empty() ? FontAtlas::DefaultFontPath() : settings.fontPath)
                         : (std::filesystem::path(assetsDir) / name).string();
        std::string error;
        Font f;
        f.atlas = SharedFont(path, error);
        if (f.atlas)
            f.texture =
                MakeTexture(f.atlas->Width(), f.atlas->Height(), GL_RED, f.atlas->Pixels().data(), false);
        else if (name.empty())
            Log::Warning("renderer: " + error +
                         "; texts are not drawn (Debian's fonts-dejavu-core has the font)");
        else
        {
            Log::Warning("renderer: " + error + "; its texts use the default font");
            f = FontFor("", assetsDir);
            f.borrowed = true;
        }
        return fonts.emplace(name, f).first->second;
    }

    // A procedural texture by name, else a picture file under the assets root.
    Texture TextureFor(const std::string& name, const std::string& assetsDir, bool repeat)
    {
        if (name.empty())
            return {white, false};
        const std::string key = repeat ? name + "#repeat" : name;
        auto it = textures.find(key);
        if (it == textures.end())
        {
            ImageRgba image;
            std::string error;
            bool ok = BuildProceduralTexture(name, image);
            if (!ok)
            {
                std::filesystem::path path(name);
                if (path.is_relative())
                    path = std::filesystem::path(assetsDir) / path;
                ok = ReadImage(path.string(), image, error);
            }
            Texture t;
            if (ok)
            {
                t.id = MakeTexture(image.width, image.height, GL_RGBA, image.pixels.data(), repeat);
                for (size_t i = 3; i < image.pixels.size() && !t.translucent; i += 4)
                    t.translucent = image.pixels[i] < 255;
            }
            else
                WarnOnce("texture:" + name, "renderer: " + error);
            it = textures.emplace(key, t).first;
        }
        return it->second.id ? it->second : Texture{white, false};
    }

    // A soft round dot for particles.
    void MakeDot()
    {
        constexpr int size = 32;
        std::vector<uint8_t> px(size * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float dx = (float(x) + 0.5f) / size * 2 - 1, dy = (float(y) + 0.5f) / size * 2 - 1;
                const float r = std::sqrt(dx * dx + dy * dy);
                const float a = Clamp01((1.0f - r) * 6.0f);
                uint8_t* p = &px[size_t(y * size + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(a * 255);
            }
        dot = MakeTexture(size, size, GL_RGBA, px.data(), false);
    }

    void Quad(const std::array<Vec3, 4>& c, Vec2 uvBL, Vec2 uvTR, Color col)
    {
        // Corners: bottom-left, top-left, top-right, bottom-right.
        const FlatVertex bl{c[0].x, c[0].y, c[0].z, uvBL.x, uvBL.y, col.r, col.g, col.b, col.a};
        const FlatVertex tl{c[1].x, c[1].y, c[1].z, uvBL.x, uvTR.y, col.r, col.g, col.b, col.a};
        const FlatVertex tr{c[2].x, c[2].y, c[2].z, uvTR.x, uvTR.y, col.r, col.g, col.b, col.a};
        const FlatVertex br{c[3].x, c[3].y, c[3].z, uvTR.x, uvBL.y, col.r, col.g, col.b, col.a};
        flat.insert(flat.end(), {bl, tl, tr, bl, tr, br});
    }

    void AddBatch(GLuint texture, bool distanceField, bool world, GLint first, bool lines = false,
                  bool onTop = false)
    {
        const GLsizei count = GLsizei(flat.size()) - first;
        if (count <= 0)
            return;
        if (!batches.empty())
        {
            auto& last = batches.back();
            if (last.texture == texture && last.distanceField == distanceField && last.world == world &&
                last.lines == lines && last.onTop == onTop && last.first + last.count == first)
            {
                last.count += count;
                return;
            }
        }
        batches.push_back({texture, distanceField, world, first, count, lines, onTop});
    }

    void Line(Vec3 a, Vec3 b, Color c)
    {
        flat.push_back({a.x, a.y, a.z, 0.5f, 0.5f, c.r, c.g, c.b, c.a});
        flat.push_back({b.x, b.y, b.z, 0.5f, 0.5f, c.r, c.g, c.b, c.a});
    }
    // The twelve edges of a box given by its eight corners (bit 0: x, bit 1: y, bit 2: z).
    void Box(const std::array<Vec3, 8>& k, Color c)
    {
        for (int i = 0; i < 8; ++i)
            for (int axis = 1; axis < 8; axis <<= 1)
                if (!(i & axis))
                    Line(k[size_t(i)], k[size_t(i | axis)], c);
    }

    // Fresh storage at each upload: the buffer is filled twice a frame (shadows, then particles
    // and UI), and writing into storage that queued draws still read makes a driver wait for
    // them, the software one by rasterising everything drawn so far.
    void UploadFlat()
    {
        glBindVertexArray(flatVao);
        glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
        const size_t bytes = flat.size() * sizeof(FlatVertex);
        flatCapacity = std::max(bytes, flatCapacity);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(flatCapacity), nullptr, GL_STREAM_DRAW);
        if (bytes)
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), flat.data());
    }

    // Draws a sorted list: runs of one mesh without blend shapes, one texture and one handedness
    // become one instanced draw; meshes with blend shapes draw one by one.
    void DrawMeshes(const std::vector<Draw>& list, RenderStats& stats)
    {
        meshBatches.clear();
        instances.clear();
        for (size_t i = 0; i < list.size();)
        {
            const Draw& d = list[i];
            size_t j = i + 1;
            if (!d.morph)
                while (j < list.size() && !list[j].morph && list[j].mesh == d.mesh &&
                       list[j].texture == d.texture && list[j].mirrored == d.mirrored)
                    ++j;
            meshBatches.push_back({i, j - i, instances.size() / InstanceFloats});
            if (!d.morph)
                for (size_t k = i; k < j; ++k)
                {
                    const Draw& e = list[k];
                    instances.insert(instances.end(), &e.model.m[0][0], &e.model.m[0][0] + 16);
                    instances.insert(instances.end(), e.normal, e.normal + 9);
                    instances.insert(instances.end(), {e.color.r, e.color.g, e.color.b, e.color.a});
                    instances.insert(instances.end(), e.texTransform, e.texTransform + 4);
                }
            i = j;
        }
        if (!instances.empty())
        {
            // Fresh storage each time, as with the flat buffer.
            const size_t bytes = instances.size() * sizeof(float);
            instanceCapacity = std::max(instanceCapacity, bytes);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances.data());
        }

        int boundProgram = -1;
        GLuint boundTexture = ~0u;
        bool boundMirrored = false;
        glFrontFace(GL_CW);
        for (const MeshBatch& b : meshBatches)
        {
            const Draw& d = list[b.first];
            const GpuMesh& g = meshes[size_t(d.mesh)];
            if (d.morph != boundProgram)
            {
                glUseProgram(meshPrograms[d.morph]);
                boundProgram = d.morph;
            }
            glBindVertexArray(g.vao);
            if (d.texture != boundTexture)
            {
                glBindTexture(GL_TEXTURE_2D, d.texture);
                boundTexture = d.texture;
            }
            if (d.mirrored != boundMirrored)
            {
                glFrontFace(d.mirrored ? GL_CCW : GL_CW);
                boundMirrored = d.mirrored;
            }
            if (d.morph)
            {
                const MeshUniforms& u = mu[1];
                glUniformMatrix4fv(u.model, 1, GL_FALSE, &d.model.m[0][0]);
                glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, d.normal);
                glUniform4f(u.color, d.color.r, d.color.g, d.color.b, d.color.a);
                glUniform4fv(u.weights, 1, d.weights);
                glUniform4fv(u.texTransform, 1, d.texTransform);
                glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
            }
            else
            {
                PointInstances(instanceVbo, b.instance);
                glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                        GLsizei(b.count));
            }
            stats.drawCalls++;
            stats.meshes += int(b.count);
            stats.triangles += long(g.indexCount / 3) * long(b.count);
        }
        glFrontFace(GL_CW);
    }

    // A blob shadow on whatever lies below: the nearest collider under the object (its own,
    // which the ray starts inside, does not count), else the ground plane y = 0. It shrinks and
    // fades as the object rises.
    void AddShadow(const PhysicsWorld& physics, const Mat4& model, float radius)
    {
        const Vec3 p = model.GetTranslation();
        float ground = 0;
        if (auto hit = physics.Raycast(p + Vec3(0, 0.25f, 0), Vec3::Down(), 100.0f))
            ground = hit->point.y;
        else if (p.y < -0.01f)
            return;
        const float height = std::max(0.0f, p.y - ground);
        const float fade = 1.0f - Clamp01(height / 4.0f);
        if (fade <= 0)
            return;
        const float scale = std::max(Vec3(model.m[0][0], model.m[0][1], model.m[0][2]).Length(),
                                     Vec3(model.m[2][0], model.m[2][1], model.m[2][2]).Length());
        shadows.push_back(
            {Vec3(p.x, ground + 0.015f, p.z), radius * scale * (0.7f + 0.3f * fade), 0.4f * fade});
    }

    // Draws the flat batches, blended, without writing depth; returns the draw calls. World
    // batches are depth-tested against the scene, screen ones lie on top of everything.
    int DrawFlat(const Mat4& world, const Mat4& screen)
    {
        if (batches.empty())
            return 0;
        UploadFlat();
        glDisable(GL_CULL_FACE);
        glUseProgram(flatProgram);
        glUniform1i(fu.texture, 0);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        int projection = -1, depthTest = -1;
        for (const Batch& b : batches)
        {
            if (int(!b.world) != projection)
            {
                projection = int(!b.world);
                glUniformMatrix4fv(fu.projection, 1, GL_FALSE, b.world ? &world.m[0][0] : &screen.m[0][0]);
            }
            if (int(b.world && !b.onTop) != depthTest)
            {
                depthTest = int(b.world && !b.onTop);
                if (depthTest)
                    glEnable(GL_DEPTH_TEST);
                else
                    glDisable(GL_DEPTH_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glUniform1f(fu.distanceField, b.distanceField ? 1.0f : 0.0f);
            glDrawArrays(b.lines ? GL_LINES : GL_TRIANGLES, b.first, b.count);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        return int(batches.size());
    }
};

GLRenderer::GLRenderer(Engine& engine, RenderSettings settings)
    : impl_(std::make_unique<Impl>()), engine_(&engine)
{
    impl_->settings = std::move(settings);
}

GLRenderer::~GLRenderer()
{
    engine_->RemoveSystem(this);
}

std::string GLRenderer::Description() const
{
    auto str = [](GLenum e)
    {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return (impl_->settings.gles ? "OpenGL ES " : "OpenGL ") + str(GL_VERSION) + " on " + str(GL_RENDERER);
}

bool GLRenderer::Init(std::string& error)
{
    Impl& r = *impl_;
    r.preamble = r.settings.gles ? EsPreamble : DesktopPreamble;
    for (int morph = 0; morph < 2; ++morph)
    {
        const GLuint mp = Link(r.preamble.c_str(), morph ? "#define MORPH\n" : "", MeshVertexShader,
                               MeshFragmentShader, error);
        if (!mp)
            return false;
        r.meshPrograms[morph] = mp;
        r.mu[morph] = {glGetUniformLocation(mp, "uViewProj"),     glGetUniformLocation(mp, "uModel"),
                       glGetUniformLocation(mp, "uNormalMatrix"), glGetUniformLocation(mp, "uColor"),
                       glGetUniformLocation(mp, "uWeights"),      glGetUniformLocation(mp, "uTexTransform"),
                       glGetUniformLocation(mp, "uSunDirection"), glGetUniformLocation(mp, "uSunColor"),
                       glGetUniformLocation(mp, "uSkyColor"),     glGetUniformLocation(mp, "uGroundColor"),
                       glGetUniformLocation(mp, "uTexture")};
    }
    r.flatProgram = Link(r.preamble.c_str(), "", FlatVertexShader, FlatFragmentShader, error);
    if (!r.flatProgram)
        return false;
    const GLuint fp = r.flatProgram;
    r.fu = {glGetUniformLocation(fp, "uProjection"), glGetUniformLocation(fp, "uTexture"),
            glGetUniformLocation(fp, "uDistanceField")};

    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    r.white = MakeTexture(1, 1, GL_RGBA, whitePixel, true);
    r.MakeDot();

    glGenBuffers(1, &r.instanceVbo);
    glGenVertexArrays(1, &r.flatVao);
    glBindVertexArray(r.flatVao);
    glGenBuffers(1, &r.flatVbo);
    glBindBuffer(GL_ARRAY_BUFFER, r.flatVbo);
    const GLsizei stride = sizeof(Impl::FlatVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);

    // The default font now, so that its cost is paid at start-up and a missing one said at once.
    r.FontFor("", "");

    if (glGetError() != GL_NO_ERROR)
    {
        error = "GL reported an error while the renderer started";
        return false;
    }
    return true;
}

void GLRenderer::Render()
{
    // Read even on frames not drawn: a screenshot's script may turn the overlay on before its moment.
    if (engine_->Input().KeyPressedThisFrame(Key::F1))
        debugOverlay_ = !debugOverlay_;
    if (drawing_)
        DrawFrame();
}

void GLRenderer::DrawFrame()
{
    Impl& r = *impl_;
    if (!r.meshPrograms[0])
        return;
    const auto drawStart = std::chrono::steady_clock::now();
    stats_ = {};
    const InputSystem& input = engine_->Input();
    const int w = input.ScreenWidth(), h = input.ScreenHeight();
    if (offscreen_)
    {
        r.EnsureTargets(w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, r.drawFbo);
    }
    else
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);

    Camera* camera = Camera::Main(*engine_);
    const Color bg = camera ? camera->backgroundColor : DefaultBackground;
    glDepthMask(GL_TRUE);
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // One walk over the scene for everything drawn from components; pointers are kept for this
    // frame only.
    r.renderers.clear();
    r.particles.clear();
    r.joysticks.clear();
    for (const auto& object : engine_->GetScene().Objects())
    {
        if (!object->ActiveInHierarchy())
            continue;
        for (const auto& c : object->Components())
        {
            const std::type_info& type = typeid(*c);
            if (type == typeid(MeshRenderer) || type == typeid(SkinnedMeshRenderer))
                r.renderers.push_back(static_cast<const Renderer*>(c.get()));
            else if (type == typeid(ParticleSystem))
                r.particles.push_back(static_cast<const ParticleSystem*>(c.get()));
            else if (type == typeid(Joystick))
                r.joysticks.push_back(static_cast<const Joystick*>(c.get()));
        }
    }

    Mat4 viewProj;
    Vec3 camPos, camRight, camUp;
    if (camera)
    {
        viewProj = camera->ProjectionMatrix() * camera->ViewMatrix();
        camPos = camera->transform().Position();
        camRight = camera->transform().Right();
        camUp = camera->transform().Up();
        const Vec3 camForward = camera->transform().Forward();
        const std::array<Plane, 6> frustum = camera->FrustumPlanes();
        const float pixelsPerUnitAtOne = float(h) * 0.5f / std::tan(camera->fieldOfView * 0.5f * Deg2Rad);

        // The scene's renderers, split by whether they blend.
        r.opaque.clear();
        r.translucent.clear();
        r.shadows.clear();
        const std::string& assets = engine_->Options().assetsDir;
        {
            for (const Renderer* renderer : r.renderers)
            {
                const bool skinned = typeid(*renderer) == typeid(SkinnedMeshRenderer);
                if (!renderer->IsActiveAndEnabled() || !renderer->Visible())
                    continue;
                int mesh = r.MeshFor(renderer->Mesh());
                if (mesh < 0)
                    continue;
                const Mat4& model = renderer->transform().LocalToWorld();
                // Off screen: skipped; small on screen: the far version.
                const GpuMesh& near = r.meshes[size_t(mesh)];
                const Vec3 centre = model.MultiplyPoint(near.centre);
                const float radius = near.radius * MaxScale(model);
                bool visible = true;
                for (const Plane& plane : frustum)
                    visible = visible && plane.GetDistanceToPoint(centre) >= -radius;
                if (!visible)
                    continue;
                const float depth = Dot(centre - camPos, camForward);
                if (depth > radius && radius / depth * pixelsPerUnitAtOne < FarPixels)
                    mesh = near.far;
                const Material& mat = renderer->material();
                Impl::Draw d{};
                d.mesh = mesh;
                d.morph = r.meshes[size_t(mesh)].shapeCount > 0 ? 1 : 0;
                const Impl::Texture texture = r.TextureFor(mat.mainTexture, assets, true);
                d.texture = texture.id;
                d.model = model;
                NormalMatrix(model, d.normal, d.mirrored);
                d.color = mat.color;
                if (skinned)
                {
                    const auto weights =
                        static_cast<const SkinnedMeshRenderer*>(renderer)->BlendShapeWeights();
                    const size_t n =
                        std::min<size_t>(weights.size(), size_t(r.meshes[size_t(mesh)].shapeCount));
                    // Overshoot is a wobble, not a request to turn the mesh inside out.
                    for (size_t k = 0; k < n; ++k)
                        d.weights[k] = std::clamp(weights[k] / 100.0f, -0.5f, 1.5f);
                }
                d.texTransform[0] = mat.mainTextureScale.x;
                d.texTransform[1] = mat.mainTextureScale.y;
                d.texTransform[2] = mat.mainTextureOffset.x;
                d.texTransform[3] = mat.mainTextureOffset.y;
                if (const float radius = r.meshes[size_t(mesh)].blobShadow; radius > 0)
                    r.AddShadow(engine_->Physics(), d.model, radius);
                if (mat.color.a < 0.999f || texture.translucent)
                {
                    d.depth = depth;
                    r.translucent.push_back(d);
                }
                else
                    r.opaque.push_back(d);
            }
        }
        std::sort(r.opaque.begin(), r.opaque.end(),
                  [](const Impl::Draw& a, const Impl::Draw& b)
                  {
                      if (a.morph != b.morph)
                          return a.morph < b.morph;
                      if (a.mesh != b.mesh)
                          return a.mesh < b.mesh;
                      return a.texture != b.texture ? a.texture < b.texture : a.mirrored < b.mirrored;
                  });
        std::sort(r.translucent.begin(), r.translucent.end(),
                  [](const Impl::Draw& a, const Impl::Draw& b) { return a.depth > b.depth; });

        for (int morph = 0; morph < 2; ++morph)
        {
            const Impl::MeshUniforms& u = r.mu[morph];
            glUseProgram(r.meshPrograms[morph]);
            glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
            glUniform3f(u.sunDirection, SunDirection.x, SunDirection.y, SunDirection.z);
            glUniform3f(u.sunColor, SunColor.x, SunColor.y, SunColor.z);
            glUniform3f(u.skyColor, SkyColor.x, SkyColor.y, SkyColor.z);
            glUniform3f(u.groundColor, GroundColor.x, GroundColor.y, GroundColor.z);
            glUniform1i(u.texture, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);

        glDisable(GL_BLEND);
        r.DrawMeshes(r.opaque, stats_);
        if (!r.shadows.empty())
        {
            r.flat.clear();
            r.batches.clear();
            for (const Impl::Shadow& sh : r.shadows)
            {
                const Vec3 c = sh.centre;
                const float q = sh.radius;
                r.Quad({c + Vec3(-q, 0, -q), c + Vec3(-q, 0, q), c + Vec3(q, 0, q), c + Vec3(q, 0, -q)},
                       Vec2(0, 0), Vec2(1, 1), Color(0.1f, 0.12f, 0.22f, sh.alpha));
            }
            r.AddBatch(r.dot, false, true, 0);
            stats_.drawCalls += r.DrawFlat(viewProj, viewProj);
            glEnable(GL_CULL_FACE);
        }
        if (!r.translucent.empty())
        {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            r.DrawMeshes(r.translucent, stats_);
            glDepthMask(GL_TRUE);
        }
        glFrontFace(GL_CW);
        glDisable(GL_CULL_FACE);
    }

    // Flat things: particles and world-space canvases in the scene, then screen-space canvases.
    r.flat.clear();
    r.batches.clear();
    if (camera)
    {
        for (const ParticleSystem* system : r.particles)
        {
            if (!system->IsActiveAndEnabled())
                continue;
            const GLint first = GLint(r.flat.size());
            if (system->look == ParticleLook::Flake)
            {
                // A scrap turned in the view by its angle; flipping over narrows it to an edge
                // and back. Its sides darken as it turns away, so a flip reads as one.
                const float aspect = system->flakeAspect;
                for (const Particle& p : system->Particles())
                {
                    const float c = std::cos(p.angle), s = std::sin(p.angle), f = std::cos(p.flip);
                    const Vec3 along =
                        (camRight * c + camUp * s) * (p.size * 0.5f * std::max(0.12f, std::abs(f)));
                    const Vec3 across = (camUp * c - camRight * s) * (p.size * 0.5f * aspect);
                    const float shade = 0.7f + 0.3f * std::abs(f);
                    const Color col(p.color.r * shade, p.color.g * shade, p.color.b * shade, p.color.a);
                    r.Quad({p.position - along - across, p.position - along + across,
                            p.position + along + across, p.position + along - across},
                           Vec2(0, 0), Vec2(1, 1), col);
                }
                r.AddBatch(r.white, false, true, first);
            }
            else
            {
                for (const Particle& p : system->Particles())
                {
                    const Vec3 rx = camRight * (p.size * 0.5f), uy = camUp * (p.size * 0.5f);
                    r.Quad({p.position - rx - uy, p.position - rx + uy, p.position + rx + uy,
                            p.position + rx - uy},
                           Vec2(0, 0), Vec2(1, 1), p.color);
                }
                r.AddBatch(r.dot, false, true, first);
            }
        }
    }
    engine_->UI().BuildDrawList(r.uiItems);
    const std::string& assets = engine_->Options().assetsDir;
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool worldPass = pass == 0;
        if (worldPass && !camera)
            continue;
        for (const UIDrawItem& item : r.uiItems)
        {
            const bool world = item.canvas && item.canvas->renderMode == CanvasRenderMode::WorldSpace;
            if (world != worldPass || item.color.a <= 0.001f)
                continue;
            const GLint first = GLint(r.flat.size());
            if (typeid(*item.graphic) == typeid(Image))
            {
                const auto* image = static_cast<const Image*>(item.graphic);
                const GLuint t = r.TextureFor(image->sprite, assets, false).id;
                // Pictures are stored top row first: v = 0 is their top edge.
                r.Quad(item.corners, Vec2(0, 1), Vec2(1, 0), item.color);
                r.AddBatch(t, false, world, first);
            }
            else if (typeid(*item.graphic) == typeid(Text))
            {
                const auto* text = static_cast<const Text*>(item.graphic);
                const Impl::Font& font = r.FontFor(text->font, assets);
                if (!font.atlas)
                    continue;
                const auto* rect = text->GetComponent<RectTransform>();
                if (!rect)
                    continue;
                const Vec2 size = rect->Size();
                if (size.x <= 0 || size.y <= 0)
                    continue;
                r.glyphs.clear();
                font.atlas->Layout(text->text, text->fontSize, text->alignment, size, r.glyphs);
                const Vec3 o = item.corners[0];
                const Vec3 ax = (item.corners[3] - o) / size.x;
                const Vec3 ay = (item.corners[1] - o) / size.y;
                for (const TextQuad& q : r.glyphs)
                {
                    auto at = [&](float x, float y) { return o + ax * x + ay * y; };
                    r.Quad({at(q.min.x, q.min.y), at(q.min.x, q.max.y), at(q.max.x, q.max.y),
                            at(q.max.x, q.min.y)},
                           Vec2(q.uvMin.x, q.uvMax.y), Vec2(q.uvMax.x, q.uvMin.y), item.color);
                }
                r.AddBatch(font.texture, true, world, first);
            }
        }
    }
    // A joystick without a base image of its own gets a ring and a knob while it is held.
    for (const Joystick* stick : r.joysticks)
    {
        if (!stick->IsActiveAndEnabled() || !stick->Visible() || stick->background)
            continue;
        float scale = 1;
        for (const Transform* t = &stick->transform(); t; t = t->Parent())
            if (const Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->IsRootScreenSpace())
                scale = c->ScaleFactor();
        const GLuint circle = r.TextureFor("circle", assets, false).id;
        auto disc = [&](Vec2 centre, float radius, Color color)
        {
            const GLint first = GLint(r.flat.size());
            const Vec3 c(centre.x, centre.y, 0);
            r.Quad({c + Vec3(-radius, -radius, 0), c + Vec3(-radius, radius, 0), c + Vec3(radius, radius, 0),
                    c + Vec3(radius, -radius, 0)},
                   Vec2(0, 1), Vec2(1, 0), color);
            r.AddBatch(circle, false, false, first);
        };
        const float range = stick->handleRange * scale;
        disc(stick->BasePosition(), range * 1.25f, Color(1, 1, 1, 0.3f));
        disc(stick->BasePosition() + stick->HandleOffset() * scale, range * 0.55f, Color(1, 1, 1, 0.85f));
    }
    stats_.uiQuads = int(r.flat.size() / 6);
    stats_.drawCalls += r.DrawFlat(viewProj, Ortho(float(w), float(h)));
    if (debugOverlay_)
        DrawDebugOverlay(camera ? &viewProj : nullptr, w, h);
    if (pausedOverlay_)
        DrawPausedOverlay(w, h);
    glBindVertexArray(0);

    const double drawMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drawStart).count();
    r.drawMs = r.drawMs ? r.drawMs * 0.9 + drawMs * 0.1 : drawMs;

    if (offscreen_ && r.resolveFbo)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.resolveFbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void GLRenderer::DrawDebugOverlay(const Mat4* viewProj, int w, int h)
{
    Impl& r = *impl_;
    r.flat.clear();
    r.batches.clear();
    int colliders = 0;
    if (viewProj)
    {
        // The walkable mesh, filled faintly and outlined, a little above the floor it lies on.
        engine_->Navigation().MeshTriangles(r.navTriangles);
        const Vec3 lift(0, 0.03f, 0);
        const Color fill(0.1f, 0.55f, 1.0f, 0.15f), edge(0.2f, 0.9f, 1.0f, 0.9f);
        GLint first = GLint(r.flat.size());
        for (size_t i = 0; i + 2 < r.navTriangles.size(); i += 3)
            for (size_t k = 0; k < 3; ++k)
            {
                const Vec3 p = r.navTriangles[i + k] + lift;
                r.flat.push_back({p.x, p.y, p.z, 0.5f, 0.5f, fill.r, fill.g, fill.b, fill.a});
            }
        r.AddBatch(r.white, false, true, first, false, true);
        first = GLint(r.flat.size());
        for (size_t i = 0; i + 2 < r.navTriangles.size(); i += 3)
            for (size_t k = 0; k < 3; ++k)
                r.Line(r.navTriangles[i + k] + lift, r.navTriangles[i + (k + 1) % 3] + lift, edge);

        // Colliders: solid ones green, triggers yellow; boxes as they turn, other shapes by
        // their world bounds.
        for (const auto& object : engine_->GetScene().Objects())
        {
            if (!object->ActiveInHierarchy())
                continue;
            for (const auto& c : object->Components())
            {
                const auto* collider = dynamic_cast<const Collider*>(c.get());
                if (!collider || !collider->IsActiveAndEnabled())
                    continue;
                ++colliders;
                const Color color = collider->isTrigger ? Color(1, 0.9f, 0.1f, 1) : Color(0.2f, 1, 0.3f, 1);
                std::array<Vec3, 8> k;
                if (const auto* box = dynamic_cast<const BoxCollider*>(collider))
                {
                    const Mat4& m = box->transform().LocalToWorld();
                    for (int i = 0; i < 8; ++i)
                        k[size_t(i)] = m.MultiplyPoint(
                            box->center +
                            Scale(Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f),
                                  box->size));
                }
                else
                {
                    const Bounds b = collider->Bounds();
                    for (int i = 0; i < 8; ++i)
                        k[size_t(i)] = Vec3(i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                                            i & 4 ? b.max.z : b.min.z);
                }
                r.Box(k, color);
            }
        }
        r.AddBatch(r.white, false, true, first, true, true);
    }

    // The figures, top left, on a dark plate.
    const Impl::Font& font = r.FontFor("", engine_->Options().assetsDir);
    if (font.atlas)
    {
        const NavMeshInfo& nav = engine_->Navigation().MeshInfo();
        size_t active = 0;
        for (const auto& object : engine_->GetScene().Objects())
            active += object->ActiveInHierarchy();
        // The frame's duration as the game ran it, smoothed so the figure can be read.
        const double frameMs = engine_->Time().deltaTime * 1000.0;
        r.frameMs = r.frameMs > 0 ? r.frameMs * 0.9 + frameMs * 0.1 : frameMs;
        char text[512];
        std::snprintf(text, sizeof text,
                      "frame %.1f ms  draw %.1f ms\nobjects %zu  active %zu\nmeshes %d  calls %d  tris %ld\n"
                      "colliders %d  agents %d\nnavmesh %d polys",
                      r.frameMs, r.drawMs, engine_->GetScene().Objects().size(), active, stats_.meshes,
                      stats_.drawCalls, stats_.triangles, colliders, engine_->Navigation().CrowdAgentCount(),
                      nav.polygons);
        const float size = std::max(14.0f, float(h) / 50.0f);
        const Vec2 box(size * 17, size * 6.6f);
        const Vec3 o(8, float(h) - 8 - box.y, 0);
        GLint first = GLint(r.flat.size());
        r.Quad({o, o + Vec3(0, box.y, 0), o + Vec3(box.x, box.y, 0), o + Vec3(box.x, 0, 0)}, Vec2(0, 0),
               Vec2(1, 1), Color(0, 0, 0, 0.6f));
        r.AddBatch(r.white, false, false, first);
        first = GLint(r.flat.size());
        r.glyphs.clear();
        const Vec3 inner = o + Vec3(size * 0.4f, 0, 0);
        font.atlas->Layout(text, size, TextAnchor::UpperLeft, Vec2(box.x, box.y - size * 0.3f), r.glyphs);
        for (const TextQuad& q : r.glyphs)
            r.Quad({inner + Vec3(q.min.x, q.min.y, 0), inner + Vec3(q.min.x, q.max.y, 0),
                    inner + Vec3(q.max.x, q.max.y, 0), inner + Vec3(q.max.x, q.min.y, 0)},
                   Vec2(q.uvMin.x, q.uvMax.y), Vec2(q.uvMax.x, q.uvMin.y), Color(1, 1, 1, 1));
        r.AddBatch(font.texture, true, false, first);
    }
    const Mat4 identity;
    r.DrawFlat(viewProj ? *viewProj : identity, Ortho(float(w), float(h)));
}

void GLRenderer::DrawPausedOverlay(int w, int h)
{
    Impl& r = *impl_;
    r.flat.clear();
    r.batches.clear();
    const float fw = float(w), fh = float(h);
    r.Quad({Vec3(0, 0, 0), Vec3(0, fh, 0), Vec3(fw, fh, 0), Vec3(fw, 0, 0)}, Vec2(0, 0), Vec2(1, 1),
           Color(0.05f, 0.07f, 0.15f, 0.45f));
    r.AddBatch(r.white, false, false, 0);
    const Impl::Font& font = r.FontFor("", engine_->Options().assetsDir);
    if (font.atlas)
    {
        // Sized to the screen's shorter side, like the UI.
        const float size = std::min(fw, fh) * 0.13f;
        const Vec2 box(fw, size * 1.6f);
        const Vec3 o(0, (fh - box.y) * 0.5f, 0);
        const GLint first = GLint(r.flat.size());
        r.glyphs.clear();
        font.atlas->Layout("Paused", size, TextAnchor::MiddleCenter, box, r.glyphs);
        for (const TextQuad& q : r.glyphs)
            r.Quad({o + Vec3(q.min.x, q.min.y, 0), o + Vec3(q.min.x, q.max.y, 0),
                    o + Vec3(q.max.x, q.max.y, 0), o + Vec3(q.max.x, q.min.y, 0)},
                   Vec2(q.uvMin.x, q.uvMax.y), Vec2(q.uvMax.x, q.uvMin.y), Color(1, 1, 1, 1));
        r.AddBatch(font.texture, true, false, first);
    }
    r.DrawFlat(Mat4(), Ortho(fw, fh));
}

void GLRenderer::Finish()
{
    glFinish();
}

bool GLRenderer::ReadPixels(ImageRgba& out)
{
    Impl& r = *impl_;
    int w, h;
    if (offscreen_)
    {
        if (!r.drawFbo)
            return false;
        w = r.targetW;
        h = r.targetH;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.resolveFbo ? r.resolveFbo : r.drawFbo);
    }
    else
    {
        w = engine_->Input().ScreenWidth();
        h = engine_->Input().ScreenHeight();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows start at the bottom.
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < h / 2; ++y)
    {
        uint8_t* a = out.pixels.data() + size_t(y) * row;
        uint8_t* b = out.pixels.data() + size_t(h - 1 - y) * row;
        std::copy_n(a, row, tmp.data());
        std::copy_n(b, row, a);
        std::copy_n(tmp.data(), row, b);
    }
    return glGetError() == GL_NO_ERROR;
}
} // namespace platform
