// The meshes a renderer's `mesh` field names, generated in code: geometry with normals, texture
// coordinates, vertex colours and blend shapes. Nothing here touches GL; the renderer uploads
// what this builds, and tests read it directly.
//
// Sizes, in mesh units (the object's scale makes them larger):
//   box        the unit cube, centred on the origin
//   sphere     diameter 1, centred
//   cylinder   diameter 1, height 1, centred, capped
//   capsule    diameter 0.5, height 1, centred (the proportions of a standing pill)
//   cone       base diameter 1 at y = -0.5, tip at y = 0.5
//   torus      ring radius 0.4, tube radius 0.1, lying flat on y = 0, centred
//   plane      1 x 1 on the XZ plane, facing +Y, texture coordinates 0..1
//   disc       diameter 1 on the XZ plane, facing +Y
//   character  a round little figure 1 tall standing on the origin, facing +Z; blend shapes
//              0 belly, 1 chest, 2 arms, 3 legs swell those parts at weight 100
//   trampolineBed  a puffed round cushion of diameter 1 sitting on y = 0, 0.2 high in the
//              middle; blend shape 0 flattens it (weight 100 is empty), shape 1 lets the middle
//              sag below the wall's top
//   coin       a disc of diameter 1 standing on its edge, faces towards -Z and +Z, 0.12 thick,
//              with a raised rim, centred
//   arrow      a strip 10 long on the XZ plane along x, 1 wide, facing +Y, centred; u runs from
//              0 at +x to 1 at -x (a texture scrolled by a falling u offset moves towards -x)
//
// Characters and coins cast a blob shadow (MeshData::blobShadowRadius): a soft dark disc on what
// lies below them.
//
// A vertex colour's rgb multiplies the material colour where its alpha is 1 and replaces it where
// its alpha is 0: a character's eyes stay dark whatever the skin.
#pragma once

#include "common/Math.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
struct MeshVertex
{
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color = Color::White();
};

// What a blend shape adds to each vertex at weight 100; the drawing side scales by weight / 100.
struct MeshBlendShape
{
    std::string name;
    std::vector<Vec3> positionDeltas;
    std::vector<Vec3> normalDeltas;
};

struct MeshData
{
    std::vector<MeshVertex> vertices;
    // Triangles wound so that Cross(b - a, c - a) points out of the surface.
    std::vector<uint32_t> indices;
    std::vector<MeshBlendShape> shapes;
    Vec3 boundsMin, boundsMax;
    // The radius of the blob shadow in mesh units (scaled by the object's x and z); 0 for none.
    float blobShadowRadius = 0;
};

// Every mesh name BuildProceduralMesh knows.
const std::vector<std::string_view>& ProceduralMeshNames();
// False (and `out` left empty) for a name it does not know. Detail 1 is the far version: about
// half the segments round every curve, the same size, parts and blend shapes.
bool BuildProceduralMesh(std::string_view name, MeshData& out, int detail = 0);
} // namespace platform
