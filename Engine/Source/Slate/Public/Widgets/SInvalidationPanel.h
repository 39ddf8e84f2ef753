#pragma once

#include "Rendering/DrawElements.h"
#include "Widgets/SWidget.h"

// Caches what its child painted: the child is painted again only when it (or a widget under it)
// was invalidated or is volatile, or the geometry or layer changed; otherwise the cached elements
// are drawn again as they were.
class SInvalidationPanel : public SCompoundWidget
{
public:
    explicit SInvalidationPanel(const TSharedPtr<SWidget>& Content = nullptr) { SetChildSlot(Content); }

    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const override;
    // How many of its paints repainted the child (the rest came from the cache).
    int32 GetCachePaintCount() const { return CachePaints; }

private:
    mutable FSlateWindowElementList Cache;
    mutable FGeometry CachedAt;
    mutable int32 CachedLayer = -1;
    mutable int32 CachedResultLayer = 0;
    mutable bool bHasCache = false;
    mutable int32 CachePaints = 0;
};
