// The first steps of a Recast build, as the navigation benches' reference side runs them.
#pragma once

#include <recastnavigation/Recast.h>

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
}
