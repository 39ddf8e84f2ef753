#pragma once

// The stand-in renderer. It draws no pixel: it runs the part of a frame that game code joins and
// records it. BeginRenderingViewFamily (game thread) records where the family's world was viewed
// from (UWorld::ViewLocationsRenderedLastFrame), gathers the active scene view extensions into the
// family and queues the frame for the rendering thread. There each view gets a graph (FRDGBuilder)
// with its scene textures (scene colour "SceneColor", depth "SceneDepthZ", "GBufferA" to "GBufferD",
// "CustomDepth", of the view's size) and runs the post-processing chain: for every slot in order,
// every extension is asked for its callbacks, which run in turn, each on the scene colour the one
// before answered. The graph then executes (its passes are recorded) and is kept as the view's part
// of the last rendered frame.

#include "Rendering/SceneViewExtension.h"

// One view of a rendered frame.
struct FRenderedView
{
    FVector ViewLocation = FVector(0.0, 0.0, 0.0);
    FIntRect ViewRect;
    // The executed graph of the view, with its textures and recorded passes.
    TSharedPtr<FRDGBuilder> Graph;
    // The texture that held the scene colour at the end of the chain.
    FRDGTextureRef FinalSceneColor = nullptr;
};

struct FRenderedFrame
{
    uint32 FrameNumber = 0;
    TArray<FRenderedView> Views;
};

// Game thread. Views of a family without a world are drawn, but no world records them.
void BeginRenderingViewFamily(FSceneViewFamily& ViewFamily);
// The frame the rendering thread finished last (flush the rendering commands first to see the
// frames queued so far); empty before the first.
FRenderedFrame GetLastRenderedFrame();
// How many frames the rendering thread has finished since the program started.
int32 GetNumRenderedFrames();
