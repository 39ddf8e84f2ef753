#pragma once

// A session with a hand-made frame for the map's layout and picking: the view is 1,000 x 1,000 px
// at 1 m per pixel centred on the world origin, so a world point (X, Y) is at (X / 100 + 500,
// Y / 100 + 500). Observations are placed by their pixel position.

#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

class FWorldDebugMapTest : public ::testing::Test
{
protected:
    static inline const FVector2D ViewSize = FVector2D(1000.0, 1000.0);

    void SetUp() override
    {
        Session = NewObject<URZ_WorldDebugSession>();
        View = NewObject<URZ_WorldDebugViewState>();
        Session->AddToRoot();
        View->AddToRoot();
        Session->ViewCenter = FVector2D(0.0, 0.0);
        Session->ViewScale = 100.0;
    }
    void TearDown() override
    {
        Session->RemoveFromRoot();
        View->RemoveFromRoot();
    }

    // The world point of a map pixel.
    static FVector WorldAt(double PixelX, double PixelY) { return FVector((PixelX - 500.0) * 100.0, (PixelY - 500.0) * 100.0, 0.0); }

    FRZ_WorldDebugEntry& Add(ERZ_WorldDebugLayer Layer, const FString& Key, double PixelX, double PixelY)
    {
        FRZ_WorldDebugEntry& Entry = Session->CurrentFrame.Entries.AddDefaulted_GetRef();
        Entry.Layer = Layer;
        Entry.Key = Key;
        Entry.Label = Key;
        Entry.Position = WorldAt(PixelX, PixelY);
        return Entry;
    }
    void Select(std::initializer_list<const TCHAR*> Keys)
    {
        Session->SelectedKeys.Reset();
        for (const TCHAR* Key : Keys) Session->SelectedKeys.Add(Key);
        Session->SelectedKey = Session->SelectedKeys.IsEmpty() ? FString() : Session->SelectedKeys[0];
    }
    FRZ_WorldDebugScene MakeScene() const { return FRZ_WorldDebugScene(*Session, *View); }
    const FRZ_WorldDebugEntry& EntryOf(const FString& Key) const { return *Session->FindEntry(Key); }

    URZ_WorldDebugSession* Session = nullptr;
    URZ_WorldDebugViewState* View = nullptr;
};
