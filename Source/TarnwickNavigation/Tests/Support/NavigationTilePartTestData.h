#pragma once

#include "Navigation/PurroGridTilePart.h"

#include <initializer_list>

// A path tile of 100 units with one walk link to each of the given tiles.
inline FTarnwickPathTileData MakePathTile(const FTarnwickTile& Tile, std::initializer_list<FTarnwickTile> Links = {})
{
    FTarnwickPathTileData Data;
    Data.Tile = Tile;
    Data.TileSize = 100;
    for (const FTarnwickTile& L : Links)
    {
        Data.WalkLinks.Add(L, TArray<FTarnwickWalkLink>{FTarnwickWalkLink{}});
    }
    return Data;
}
