// GLDraw, in sections:
//   1. shaders (GLSL kept to what both 3.30 core and ES 3.00 accept; only the preamble differs)
//   2. GL helpers: programs, meshes, textures
//   3. the frame: targets, uploads, the mesh and flat passes, reading pixels back
//
// Performance rules: a steady frame allocates nothing and uploads two buffers (the instances and
// the flat vertices, each into fresh storage); meshes and textures are uploaded once per id; and
// the software rasteriser this must run well on pays per pixel: lighting is per vertex, fragments
// only multiply.
#include "platform/render/GLDraw.hpp"

#include "platform/log/Log.hpp"
#include "platform/render/RenderAssets.hpp"
#include "platform/render/RenderList.hpp"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace platform
{
namespace
{
// ---------------------------------------------------------------------------------------------
// 1. Shaders

constexpr const char* DesktopPreamble = "#version 330 core\n";
constexpr const char* EsPreamble = "#version 300 es\nprecision highp float;\n";

// Both take each object's values per instance, so that every object of one mesh and texture is
// one draw. Meshes with blend shapes add four shapes' deltas per vertex and the weights per
// instance; to stay within the 16 inputs WebGL 2 promises, their vertex and delta inputs are
// packed four floats to an input, and their normal matrix is worked out from the model's (the
// cofactors of its 3x3 part, signed by its determinant: the inverse transpose up to a positive
// factor, as for the static meshes' own input).
constexpr const char* MeshVertexShader = R"(
#ifdef MORPH
layout(location = 0) in vec4 aPositionNormalX;
layout(location = 1) in vec4 aNormalYZUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iWeights;
layout(location = 4) in vec4 aShape0; // position delta, normal delta's x
layout(location = 5) in vec4 aShape1;
layout(location = 6) in vec4 aShape2;
layout(location = 7) in vec4 aShape3;
layout(location = 8) in vec4 aShapeNormals01; // normal deltas' y and z, of shapes 0 and 1
layout(location = 9) in vec4 aShapeNormals23;
layout(location = 10) in vec4 iModel0;
layout(location = 11) in vec4 iModel1;
layout(location = 12) in vec4 iModel2;
layout(location = 13) in vec4 iModel3;
layout(location = 14) in vec4 iColor;
layout(location = 15) in vec4 iTexTransform;
#else
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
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
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
#ifdef MORPH
    vec4 w = iWeights;
    vec3 p = aPositionNormalX.xyz + aShape0.xyz * w.x + aShape1.xyz * w.y + aShape2.xyz * w.z
           + aShape3.xyz * w.w;
    vec3 n = vec3(aPositionNormalX.w, aNormalYZUV.xy)
           + vec3(aShape0.w, aShapeNormals01.xy) * w.x + vec3(aShape1.w, aShapeNormals01.zw) * w.y
           + vec3(aShape2.w, aShapeNormals23.xy) * w.z + vec3(aShape3.w, aShapeNormals23.zw) * w.w;
    vec2 uv = aNormalYZUV.zw;
    vec3 c0 = iModel0.xyz, c1 = iModel1.xyz, c2 = iModel2.xyz;
    vec3 n0 = cross(c1, c2);
    mat3 normalMatrix = mat3(n0, cross(c2, c0), cross(c0, c1)) * (dot(c0, n0) < 0.0 ? -1.0 : 1.0);
#else
    vec3 p = aPosition;
    vec3 n = aNormal;
    vec2 uv = aUV;
    mat3 normalMatrix = mat3(iNormal0, iNormal1, iNormal2);
#endif
    vec3 N = normalize(normalMatrix * n);
    float sun = max(dot(N, uSunDirection), 0.0);
    vec3 ambient = mix(uGroundColor, uSkyColor, N.y * 0.5 + 0.5);
    vec3 albedo = mix(aColor.rgb, aColor.rgb * iColor.rgb, aColor.a);
    vColor = vec4(albedo * (ambient + uSunColor * sun), iColor.a);
    vUV = uv * iTexTransform.xy + iTexTransform.zw;
    gl_Position = uViewProj * (model * vec4(p, 1.0));
}
)";

// Untextured, the colour alone: drawn with the white texture, most of a frame's pixels would
// pay a filtered texture read (the software rasteriser's dearest step) to multiply by one.
constexpr const char* MeshFragmentShader = R"(
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uTexture;
out vec4 fragColor;

void main()
{
#ifdef UNTEXTURED
    fragColor = vColor;
#else
    fragColor = vColor * texture(uTexture, vUV);
#endif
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

// Images multiply their texture (plain rectangles and lines have none); text reads a distance
// field (0.5 on the outline) and keeps the edge one screen pixel soft whatever the size. Three
// programs rather than a branch on a uniform: the software rasteriser runs every side of it for
// every pixel.
constexpr const char* FlatFragmentShader = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;

void main()
{
#if defined(UNTEXTURED)
    fragColor = vColor;
#elif defined(DISTANCE_FIELD)
    vec4 t = texture(uTexture, vUV);
    float w = max(fwidth(t.r) * 0.7, 1.0 / 255.0);
    fragColor = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, t.r));
#else
    fragColor = vColor * texture(uTexture, vUV);
#endif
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
    // One mip level a pixel, not a blend of two: the software rasteriser spends some 7% less on a
    // frame of Level 1, and the floor's broad checks and the UI's flat sprites look the same.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

struct GpuMesh
{
    GLuint vao = 0, vertices = 0, shapes = 0, indices = 0; // vao 0: not uploaded yet
    GLsizei indexCount = 0;
};

// Per instance: model matrix, normal matrix, colour, texture transform, blend-shape weights.
constexpr int InstanceFloats = sizeof(MeshInstance) / sizeof(float);
static_assert(offsetof(MeshInstance, normal) == 16 * sizeof(float) &&
                  offsetof(MeshInstance, color) == 25 * sizeof(float) &&
                  offsetof(MeshInstance, texTransform) == 29 * sizeof(float) &&
                  offsetof(MeshInstance, weights) == 33 * sizeof(float),
              "the instance inputs below read MeshInstance at these offsets");

// The inputs of the instance values, for the static program and for the morphing one (which
// reads no normal matrix, working it out from the model's): model, normal matrix, colour,
// texture transform, weights; -1 for none.
struct InstanceInputs
{
    GLint model, normal, color, texTransform, weights;
};
constexpr InstanceInputs StaticInputs{4, 8, 11, 12, -1};
constexpr InstanceInputs MorphInputs{10, -1, 14, 15, 3};

// Points the bound vertex array's instance inputs at `firstInstance` of the instance buffer.
void PointInstances(GLuint buffer, size_t firstInstance, const InstanceInputs& in)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = InstanceFloats * sizeof(float);
    const size_t base = firstInstance * size_t(stride);
    auto at = [&](size_t floats) { return reinterpret_cast<void*>(base + floats * sizeof(float)); };
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(GLuint(in.model) + c, 4, GL_FLOAT, GL_FALSE, stride, at(c * 4));
    if (in.normal >= 0)
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(GLuint(in.normal) + c, 3, GL_FLOAT, GL_FALSE, stride, at(16 + c * 3));
    glVertexAttribPointer(GLuint(in.color), 4, GL_FLOAT, GL_FALSE, stride, at(25));
    glVertexAttribPointer(GLuint(in.texTransform), 4, GL_FLOAT, GL_FALSE, stride, at(29));
    if (in.weights >= 0)
        glVertexAttribPointer(GLuint(in.weights), 4, GL_FLOAT, GL_FALSE, stride, at(33));
}

void EnableInstances(const InstanceInputs& in)
{
    auto enable = [](GLint first, int count)
    {
        for (int a = 0; first >= 0 && a < count; ++a)
        {
            glEnableVertexAttribArray(GLuint(first + a));
            glVertexAttribDivisor(GLuint(first + a), 1);
        }
    };
    enable(in.model, 4);
    enable(in.normal, 3);
    enable(in.color, 1);
    enable(in.texTransform, 1);
    enable(in.weights, 1);
}

void VertexInput(GLuint index, GLint size, GLsizei stride, size_t offset)
{
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
}

GpuMesh Upload(const MeshData& m, int shapeCount, GLuint instanceBuffer)
{
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
    static_assert(sizeof(MeshVertex) == 12 * sizeof(float) && offsetof(MeshVertex, normal) == 12 &&
                      offsetof(MeshVertex, uv) == 24 && offsetof(MeshVertex, color) == 32,
                  "MeshVertex is read as 12 packed floats: position, normal, uv, colour");
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);

    if (shapeCount > 0)
    {
        // The vertex as three fours: position and normal x, normal yz and uv, colour.
        VertexInput(0, 4, stride, 0);
        VertexInput(1, 4, stride, 16);
        VertexInput(2, 4, stride, 32);
        // Per vertex: each shape's position delta and normal delta's x, then the normal deltas'
        // y and z two shapes to a four. Inputs of shapes the mesh lacks stay off; their weights
        // are 0.
        const int pairs = (shapeCount + 1) / 2;
        const size_t perVertex = size_t(shapeCount + pairs) * 4;
        std::vector<float> deltas(m.vertices.size() * perVertex, 0.0f);
        for (size_t v = 0; v < m.vertices.size(); ++v)
        {
            float* out = deltas.data() + v * perVertex;
            for (int s = 0; s < shapeCount; ++s)
            {
                const Vec3 dp = m.shapes[size_t(s)].positionDeltas[v];
                const Vec3 dn = m.shapes[size_t(s)].normalDeltas[v];
                float* shape = out + s * 4;
                shape[0] = dp.x;
                shape[1] = dp.y;
                shape[2] = dp.z;
                shape[3] = dn.x;
                float* yz = out + (shapeCount + s / 2) * 4 + (s % 2) * 2;
                yz[0] = dn.y;
                yz[1] = dn.z;
            }
        }
        glGenBuffers(1, &g.shapes);
        glBindBuffer(GL_ARRAY_BUFFER, g.shapes);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(deltas.size() * sizeof(float)), deltas.data(),
                     GL_STATIC_DRAW);
        const GLsizei shapeStride = GLsizei(perVertex * sizeof(float));
        for (int s = 0; s < shapeCount; ++s)
            VertexInput(GLuint(4 + s), 4, shapeStride, size_t(s) * 4 * sizeof(float));
        for (int p = 0; p < pairs; ++p)
            VertexInput(GLuint(8 + p), 4, shapeStride, size_t(shapeCount + p) * 4 * sizeof(float));
        EnableInstances(MorphInputs);
        PointInstances(instanceBuffer, 0, MorphInputs);
    }
    else
    {
        VertexInput(0, 3, stride, offsetof(MeshVertex, position));
        VertexInput(1, 3, stride, offsetof(MeshVertex, normal));
        VertexInput(2, 2, stride, offsetof(MeshVertex, uv));
        VertexInput(3, 4, stride, offsetof(MeshVertex, color));
        EnableInstances(StaticInputs);
        PointInstances(instanceBuffer, 0, StaticInputs);
    }
    glGenBuffers(1, &g.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    g.indexCount = GLsizei(m.indices.size());
    glBindVertexArray(0);
    return g;
}

// The lights: a warm sun from the upper left behind the viewer, a pale sky and a warm bounce.
const Vec3 SunDirection = (Vec3(-0.45f, 1.0f, -0.6f)).Normalized();
constexpr Vec3 SunColor{0.56f, 0.52f, 0.45f};
constexpr Vec3 SkyColor{0.6f, 0.64f, 0.72f};
constexpr Vec3 GroundColor{0.42f, 0.38f, 0.36f};
} // namespace

// ---------------------------------------------------------------------------------------------
// 3. The frame

struct GLDraw::Impl
{
    bool gles = false;
    int samples = 0;

    // Meshes without blend shapes skip the morph attributes: the software rasteriser shades
    // vertices on the calling thread, and the eight unused inputs cost it a third of a frame.
    // Index: morphing * 2 + textured.
    static constexpr int MeshProgramCount = 4;
    GLuint meshPrograms[MeshProgramCount] = {};
    enum FlatProgram
    {
        FlatImage,
        FlatText,  // a distance field
        FlatPlain, // the white texture: the colour alone
        FlatProgramCount
    };
    GLuint flatPrograms[FlatProgramCount] = {};
    struct MeshUniforms
    {
        GLint viewProj, sunDirection, sunColor, skyColor, groundColor, texture;
    } mu[MeshProgramCount]{};
    GLint flatProjection[FlatProgramCount] = {-1, -1, -1};

    static int MeshProgram(const MeshDraw& d)
    {
        return (d.morph ? 2 : 0) + (d.texture != RenderAssets::White);
    }
    static int FlatProgramOf(const FlatBatch& b)
    {
        return b.distanceField ? FlatText : b.texture == RenderAssets::White ? FlatPlain : FlatImage;
    }

    // By MeshId and TextureId; 0 where nothing is uploaded yet.
    std::vector<GpuMesh> meshes;
    std::vector<GLuint> textures;

    // The offscreen targets: multisampled draw buffer resolved into a single-sampled one.
    GLuint drawFbo = 0, resolveFbo = 0, colorRb = 0, depthRb = 0, resolveRb = 0;
    int targetW = 0, targetH = 0;

    GLuint flatVao = 0, flatVbo = 0;
    size_t flatCapacity = 0;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;

    ~Impl()
    {
        for (const GpuMesh& g : meshes)
            if (g.vao)
            {
                glDeleteVertexArrays(1, &g.vao);
                const GLuint buffers[] = {g.vertices, g.shapes, g.indices};
                glDeleteBuffers(3, buffers);
            }
        for (GLuint t : textures)
            if (t)
                glDeleteTextures(1, &t);
        DeleteTargets();
        glDeleteVertexArrays(1, &flatVao);
        glDeleteBuffers(1, &flatVbo);
        glDeleteBuffers(1, &instanceVbo);
        for (GLuint p : meshPrograms)
            glDeleteProgram(p);
        for (GLuint p : flatPrograms)
            glDeleteProgram(p);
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

    bool MakeTargets(int w, int h, int targetSamples)
    {
        DeleteTargets();
        glGenFramebuffers(1, &drawFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
        glGenRenderbuffers(1, &colorRb);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, targetSamples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
        glGenRenderbuffers(1, &depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, targetSamples, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (ok && targetSamples > 0)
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
        return true;
    }

    void EnsureTargets(int w, int h)
    {
        if (drawFbo && w == targetW && h == targetH)
            return;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        const int s = std::clamp(samples, 0, int(maxSamples));
        if (!MakeTargets(w, h, s) && s > 0 && !MakeTargets(w, h, 0))
            Log::Error("renderer: no offscreen framebuffer of " + std::to_string(w) + "x" +
                       std::to_string(h));
    }

    // Uploads what the list names and GL does not hold yet, before any draw binds anything.
    void UploadAssets(const RenderList& list, const RenderAssets& assets)
    {
        if (meshes.size() < assets.MeshCount())
            meshes.resize(assets.MeshCount());
        if (textures.size() < assets.TextureCount())
            textures.resize(assets.TextureCount());
        auto mesh = [&](MeshId id)
        {
            GpuMesh& g = meshes[size_t(id)];
            if (!g.vao)
                g = Upload(assets.Mesh(id).data, assets.Mesh(id).shapeCount, instanceVbo);
        };
        auto texture = [&](TextureId id)
        {
            GLuint& t = textures[id];
            if (t)
                return;
            const RenderTexture& r = assets.Texture(id);
            t = MakeTexture(r.width, r.height, r.channels == 1 ? GL_RED : GL_RGBA, r.Pixels().data(),
                            r.repeat);
        };
        for (const auto* draws : {&list.opaque, &list.translucent})
            for (const MeshDraw& d : *draws)
            {
                mesh(d.mesh);
                texture(d.texture);
            }
        for (const auto* batches : {&list.shadows, &list.flat, &list.overlay})
            for (const FlatBatch& b : *batches)
                texture(b.texture);
    }

    // Fresh storage at each upload: writing into storage that queued draws still read (last
    // frame's) makes a driver wait for them, the software one by rasterising all of them.
    template <class T>
    static void UploadStream(GLuint buffer, const std::vector<T>& data, size_t& capacity)
    {
        if (data.empty())
            return;
        const size_t bytes = data.size() * sizeof(T);
        capacity = std::max(capacity, bytes);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data.data());
    }

    void DrawMeshes(const std::vector<MeshDraw>& draws)
    {
        int boundProgram = -1;
        GLuint boundTexture = ~0u;
        bool boundMirrored = false;
        glFrontFace(GL_CW);
        for (const MeshDraw& d : draws)
        {
            const GpuMesh& g = meshes[size_t(d.mesh)];
            const int program = MeshProgram(d);
            if (program != boundProgram)
            {
                glUseProgram(meshPrograms[program]);
                boundProgram = program;
            }
            glBindVertexArray(g.vao);
            const GLuint texture = textures[d.texture];
            if (texture != boundTexture)
            {
                glBindTexture(GL_TEXTURE_2D, texture);
                boundTexture = texture;
            }
            if (d.mirrored != boundMirrored)
            {
                glFrontFace(d.mirrored ? GL_CCW : GL_CW);
                boundMirrored = d.mirrored;
            }
            PointInstances(instanceVbo, d.firstInstance, d.morph ? MorphInputs : StaticInputs);
            glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(d.instanceCount));
        }
        glFrontFace(GL_CW);
    }

    // Blended, without writing depth. World batches are depth-tested against the scene (unless
    // on top), screen ones lie over everything.
    void DrawFlat(const RenderList& list, const std::vector<FlatBatch>& batches)
    {
        if (batches.empty())
            return;
        glBindVertexArray(flatVao);
        glDisable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        // Each program's projection as set here: -1 not yet, 0 the camera's, 1 the screen's.
        int program = -1, projection[FlatProgramCount] = {-1, -1, -1}, depthTest = -1;
        for (const FlatBatch& b : batches)
        {
            const int p = FlatProgramOf(b);
            if (p != program)
            {
                glUseProgram(flatPrograms[p]);
                program = p;
            }
            if (int(!b.world) != projection[p])
            {
                projection[p] = int(!b.world);
                glUniformMatrix4fv(flatProjection[p], 1, GL_FALSE,
                                   b.world ? &list.viewProj.m[0][0] : &list.screenProj.m[0][0]);
            }
            if (int(b.world && !b.onTop) != depthTest)
            {
                depthTest = int(b.world && !b.onTop);
                if (depthTest)
                    glEnable(GL_DEPTH_TEST);
                else
                    glDisable(GL_DEPTH_TEST);
            }
            if (p != FlatPlain)
                glBindTexture(GL_TEXTURE_2D, textures[b.texture]);
            glDrawArrays(b.lines ? GL_LINES : GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
};

GLDraw::GLDraw(bool gles, int samples) : impl_(std::make_unique<Impl>())
{
    impl_->gles = gles;
    impl_->samples = samples;
}

GLDraw::~GLDraw() = default;

bool GLDraw::Ready() const
{
    return impl_->meshPrograms[0] != 0;
}

std::string GLDraw::Description() const
{
    auto str = [](GLenum e)
    {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return (impl_->gles ? "OpenGL ES " : "OpenGL ") + str(GL_VERSION) + " on " + str(GL_RENDERER);
}

bool GLDraw::Init(std::string& error)
{
    Impl& r = *impl_;
    const char* preamble = r.gles ? EsPreamble : DesktopPreamble;
    constexpr const char* meshDefines[Impl::MeshProgramCount] = {
        "#define UNTEXTURED\n", "", "#define MORPH\n#define UNTEXTURED\n", "#define MORPH\n"};
    for (int i = 0; i < Impl::MeshProgramCount; ++i)
    {
        const GLuint mp = Link(preamble, meshDefines[i], MeshVertexShader, MeshFragmentShader, error);
        if (!mp)
            return false;
        r.meshPrograms[i] = mp;
        r.mu[i] = {glGetUniformLocation(mp, "uViewProj"),    glGetUniformLocation(mp, "uSunDirection"),
                   glGetUniformLocation(mp, "uSunColor"),    glGetUniformLocation(mp, "uSkyColor"),
                   glGetUniformLocation(mp, "uGroundColor"), glGetUniformLocation(mp, "uTexture")};
    }
    constexpr const char* flatDefines[Impl::FlatProgramCount] = {"", "#define DISTANCE_FIELD\n",
                                                                 "#define UNTEXTURED\n"};
    for (int i = 0; i < Impl::FlatProgramCount; ++i)
    {
        const GLuint fp = Link(preamble, flatDefines[i], FlatVertexShader, FlatFragmentShader, error);
        if (!fp)
            return false;
        r.flatPrograms[i] = fp;
        r.flatProjection[i] = glGetUniformLocation(fp, "uProjection");
        glUseProgram(fp);
        glUniform1i(glGetUniformLocation(fp, "uTexture"), 0);
    }
    glUseProgram(0);

    glGenBuffers(1, &r.instanceVbo);
    glGenVertexArrays(1, &r.flatVao);
    glBindVertexArray(r.flatVao);
    glGenBuffers(1, &r.flatVbo);
    glBindBuffer(GL_ARRAY_BUFFER, r.flatVbo);
    const GLsizei stride = sizeof(FlatVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);

    if (glGetError() != GL_NO_ERROR)
    {
        error = "GL reported an error while the renderer started";
        return false;
    }
    return true;
}

void GLDraw::Draw(const RenderList& list, const RenderAssets& assets, bool offscreen)
{
    Impl& r = *impl_;
    if (!Ready())
        return;
    const int w = list.width, h = list.height;
    if (offscreen)
    {
        r.EnsureTargets(w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, r.drawFbo);
    }
    else
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDepthMask(GL_TRUE);
    glClearColor(list.background.r, list.background.g, list.background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // 1. Uploads.
    r.UploadAssets(list, assets);
    static_assert(sizeof(FlatVertex) == 9 * sizeof(float), "FlatVertex is read as 9 packed floats");
    Impl::UploadStream(r.instanceVbo, list.instances, r.instanceCapacity);
    Impl::UploadStream(r.flatVbo, list.vertices, r.flatCapacity);

    // 2. The scene: opaque meshes, blob shadows, translucent meshes.
    if (list.hasCamera)
    {
        for (int i = 0; i < Impl::MeshProgramCount; ++i)
        {
            const Impl::MeshUniforms& u = r.mu[i];
            glUseProgram(r.meshPrograms[i]);
            glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &list.viewProj.m[0][0]);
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
        r.DrawMeshes(list.opaque);
        if (!list.shadows.empty())
        {
            r.DrawFlat(list, list.shadows);
            glEnable(GL_CULL_FACE);
        }
        if (!list.translucent.empty())
        {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            r.DrawMeshes(list.translucent);
            glDepthMask(GL_TRUE);
        }
        glFrontFace(GL_CW);
        glDisable(GL_CULL_FACE);
    }

    // 3. Particles and canvases; 4. the overlays.
    r.DrawFlat(list, list.flat);
    r.DrawFlat(list, list.overlay);
    glBindVertexArray(0);

    if (offscreen && r.resolveFbo)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.resolveFbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void GLDraw::Finish()
{
    glFinish();
}

bool GLDraw::ReadPixels(ImageRgba& out, bool offscreen, int width, int height)
{
    Impl& r = *impl_;
    int w = width, h = height;
    if (offscreen)
    {
        if (!r.drawFbo)
            return false;
        w = r.targetW;
        h = r.targetH;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.resolveFbo ? r.resolveFbo : r.drawFbo);
    }
    else
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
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
