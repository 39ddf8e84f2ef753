// The Recast and Detour build the navigation benches' reference side runs: the walkable heightfield, and
// from it a one-tile navmesh with its query.
#pragma once

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <memory>
#include <vector>

namespace TW::Bench
{
// Rasterises the triangles (Areas zeroed, one per triangle) into a heightfield of Cfg's bounds, keeps
// the spans a walker can stand on and returns them compacted; the caller frees it with
// rcFreeCompactHeightfield.
inline rcCompactHeightfield* BuildWalkableCompactHeightfield(rcContext& Ctx, const rcConfig& Cfg, const float* Verts, int NumVerts,
                                                             const int* Tris, int NumTris, unsigned char* Areas)
{
    rcHeightfield* Solid = rcAllocHeightfield();
    rcCreateHeightfield(&Ctx, *Solid, Cfg.width, Cfg.height, Cfg.bmin, Cfg.bmax, Cfg.cs, Cfg.ch);
    rcMarkWalkableTriangles(&Ctx, Cfg.walkableSlopeAngle, Verts, NumVerts, Tris, NumTris, Areas);
    rcRasterizeTriangles(&Ctx, Verts, NumVerts, Tris, Areas, NumTris, *Solid, Cfg.walkableClimb);
    rcFilterLowHangingWalkableObstacles(&Ctx, Cfg.walkableClimb, *Solid);
    rcFilterLedgeSpans(&Ctx, Cfg.walkableHeight, Cfg.walkableClimb, *Solid);
    rcFilterWalkableLowHeightSpans(&Ctx, Cfg.walkableHeight, *Solid);
    rcCompactHeightfield* Chf = rcAllocCompactHeightfield();
    rcBuildCompactHeightfield(&Ctx, Cfg.walkableHeight, Cfg.walkableClimb, *Solid, *Chf);
    rcFreeHeightField(Solid);
    return Chf;
}

// A Detour navmesh and its query, freed together.
struct FDetourWorld
{
    dtNavMesh* Mesh = nullptr;
    dtNavMeshQuery* Query = nullptr;
    FDetourWorld() = default;
    FDetourWorld(const FDetourWorld&) = delete;
    FDetourWorld& operator=(const FDetourWorld&) = delete;
    ~FDetourWorld()
    {
        dtFreeNavMeshQuery(Query);
        dtFreeNavMesh(Mesh);
    }
};

// Builds a navmesh over the triangles (Recast's Y-up space; Verts three floats a vertex) with the cell
// size 25, height 5, a 45 degree slope, a walker 20 cells tall climbing 8, and no radius. The world's
// Mesh stays null when Detour refuses the data.
inline std::unique_ptr<FDetourWorld> BuildDetourWorld(const std::vector<float>& Verts, const std::vector<int>& Tris)
{
    rcConfig Cfg{};
    Cfg.cs = 25.0f;
    Cfg.ch = 5.0f;
    Cfg.walkableSlopeAngle = 45.0f;
    Cfg.walkableHeight = 20;
    Cfg.walkableClimb = 8;
    Cfg.walkableRadius = 0;
    Cfg.maxEdgeLen = 48;
    Cfg.maxSimplificationError = 1.3f;
    Cfg.minRegionArea = 8;
    Cfg.mergeRegionArea = 20;
    Cfg.maxVertsPerPoly = 6;
    Cfg.detailSampleDist = 150.0f;
    Cfg.detailSampleMaxError = 5.0f;
    const int NumVerts = static_cast<int>(Verts.size() / 3);
    const int NumTris = static_cast<int>(Tris.size() / 3);
    rcCalcBounds(Verts.data(), NumVerts, Cfg.bmin, Cfg.bmax);
    Cfg.bmin[1] -= 100.0f;
    Cfg.bmax[1] += 300.0f;
    rcCalcGridSize(Cfg.bmin, Cfg.bmax, Cfg.cs, &Cfg.width, &Cfg.height);

    rcContext Ctx(false);
    std::vector<unsigned char> Areas(NumTris, 0);
    rcCompactHeightfield* Chf = BuildWalkableCompactHeightfield(Ctx, Cfg, Verts.data(), NumVerts, Tris.data(), NumTris, Areas.data());
    rcBuildDistanceField(&Ctx, *Chf);
    rcBuildRegions(&Ctx, *Chf, 0, Cfg.minRegionArea, Cfg.mergeRegionArea);
    rcContourSet* Cset = rcAllocContourSet();
    rcBuildContours(&Ctx, *Chf, Cfg.maxSimplificationError, Cfg.maxEdgeLen, *Cset);
    rcPolyMesh* Pmesh = rcAllocPolyMesh();
    rcBuildPolyMesh(&Ctx, *Cset, Cfg.maxVertsPerPoly, *Pmesh);
    rcPolyMeshDetail* Dmesh = rcAllocPolyMeshDetail();
    rcBuildPolyMeshDetail(&Ctx, *Pmesh, *Chf, Cfg.detailSampleDist, Cfg.detailSampleMaxError, *Dmesh);
    rcFreeCompactHeightfield(Chf);
    rcFreeContourSet(Cset);
    for (int I = 0; I < Pmesh->npolys; ++I)
    {
        Pmesh->flags[I] = 1;
    }
    dtNavMeshCreateParams Params{};
    Params.verts = Pmesh->verts;
    Params.vertCount = Pmesh->nverts;
    Params.polys = Pmesh->polys;
    Params.polyAreas = Pmesh->areas;
    Params.polyFlags = Pmesh->flags;
    Params.polyCount = Pmesh->npolys;
    Params.nvp = Pmesh->nvp;
    Params.detailMeshes = Dmesh->meshes;
    Params.detailVerts = Dmesh->verts;
    Params.detailVertsCount = Dmesh->nverts;
    Params.detailTris = Dmesh->tris;
    Params.detailTriCount = Dmesh->ntris;
    Params.walkableHeight = Cfg.walkableHeight * Cfg.ch;
    Params.walkableRadius = 0.0f;
    Params.walkableClimb = Cfg.walkableClimb * Cfg.ch;
    rcVcopy(Params.bmin, Pmesh->bmin);
    rcVcopy(Params.bmax, Pmesh->bmax);
    Params.cs = Cfg.cs;
    Params.ch = Cfg.ch;
    Params.buildBvTree = true;
    unsigned char* NavData = nullptr;
    int NavDataSize = 0;
    auto World = std::make_unique<FDetourWorld>();
    if (dtCreateNavMeshData(&Params, &NavData, &NavDataSize))
    {
        World->Mesh = dtAllocNavMesh();
        World->Mesh->init(NavData, NavDataSize, DT_TILE_FREE_DATA);
        World->Query = dtAllocNavMeshQuery();
        World->Query->init(World->Mesh, 4096);
    }
    rcFreePolyMesh(Pmesh);
    rcFreePolyMeshDetail(Dmesh);
    return World;
}
}
